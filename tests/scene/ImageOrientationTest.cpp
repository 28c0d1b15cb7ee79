#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <cstdlib>
#include <optional>
#include <string>

#include "ExifJpegFiles.h"
#include "OrientationSet.h"
#include "SceneTestSupport.h"
#include "scene/FittedPictureRead.h"
#include "scene/JpegThumbnailDecode.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/ViewerPictureDecode.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

// Writes `picture` as a JPEG tagged with an Exif orientation and answers the
// path.
QString SaveJpegWithOrientation(const std::string& path, const QImage& picture,
                                quint16 orientation) {
  EXPECT_TRUE(exifjpeg::WriteFile(
      path, exifjpeg::JpegWithExif(picture, exifjpeg::ExifBlock(orientation), 100)))
      << path;
  return QString::fromStdString(path);
}

// Every pixel of the rows [top, bottom) is near `colour` (JPEG is not exact).
bool RowsAre(const QImage& image, int top, int bottom, const QColor& colour) {
  constexpr int kNear = 40;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) > kNear ||
          std::abs(pixel.green() - colour.green()) > kNear ||
          std::abs(pixel.blue() - colour.blue()) > kNear) {
        return false;
      }
    }
  }
  return true;
}

// The thumbnail a strip of items 110 wide on a view 118 high (thumbnails fit
// 102 x 110) decodes of the picture at `path`.
QImage StripThumbnailOfFile(const QString& path) {
  TdxScene view;
  view.resize(400, 118);
  view.show();
  auto* strip = new TvxHorzImageListBox(view.Root());
  strip->SetAlign(TvxAlign::Client);
  strip->SetItemWidth(110);
  strip->SetShowFileName(false);
  EXPECT_TRUE(strip->AddFile(path));
  EXPECT_TRUE(scenetest::WaitFor([&] { return !strip->ItemThumbnail(0).isNull(); }));
  return strip->ItemThumbnail(0);
}

// A JPEG stored 40 x 20, its left half red and its right half blue, tagged
// with orientation 6: it is to be shown turned a quarter clockwise, 20 x 40
// with red on top.
class ImageOrientation : public ::testing::Test {
 protected:
  ImageOrientation() {
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    QPainter(&stored).fillRect(0, 0, 20, 20, Qt::red);
    path = SaveJpegWithOrientation(folder / "turned.jpg", stored, 6);
  }

  void SetUp() override {
    ASSERT_EQ(QImageReader(path).transformation(), QImageIOHandler::TransformationRotate90);
  }

  // Upright, with a band left out where the halves blur into each other.
  static void ExpectUpright(const QImage& picture) {
    ASSERT_EQ(picture.size(), QSize(20, 40));
    EXPECT_TRUE(RowsAre(picture, 0, 16, Qt::red));
    EXPECT_TRUE(RowsAre(picture, 24, 40, Qt::blue));
  }

  testsupport::TempFolder folder;
  QString path;
};

TEST_F(ImageOrientation, TheViewerShowsThePictureUpright) {
  TvxImageViewer viewer;
  viewer.SetSize(400, 300);
  ASSERT_TRUE(viewer.LoadFromFile(path));
  ExpectUpright(viewer.Bitmap());
  EXPECT_EQ(viewer.PictureRect(), QRectF(125, 0, 150, 300));
}

TEST_F(ImageOrientation, TheStripThumbnailIsUpright) {
  ExpectUpright(StripThumbnailOfFile(path));
}

// A large picture stored on its side is fitted as shown: 1800 x 900 stored,
// 900 x 1800 shown, fits a 110 x 110 box as 55 x 110.
TEST_F(ImageOrientation, ALargePictureOnItsSideIsFittedAsShown) {
  QImage stored(1800, 900, QImage::Format_RGB32);
  stored.fill(Qt::green);
  const QString large = SaveJpegWithOrientation(folder / "large.jpg", stored, 6);
  for (const bool enlarge : {false, true}) {
    QImageReader reader(large);
    EXPECT_EQ(ReadFitted(reader, QSize(110, 110), enlarge).size(), QSize(55, 110));
  }
  QImageReader small(path);
  EXPECT_EQ(ReadFitted(small, QSize(110, 110), /*enlarge=*/false).size(), QSize(20, 40));
  QImageReader enlarged(path);
  EXPECT_EQ(ReadFitted(enlarged, QSize(110, 110), /*enlarge=*/true).size(), QSize(55, 110));
}

using orientationset::LooksUpright;
using orientationset::MatchesPicture;
using orientationset::Picture;
using orientationset::Shape;
using orientationset::Upright;

// The check the set's tests rest on tells an upright picture from every
// wrong turn and mirror: turned a quarter by its shape, the others by a
// difference far above the tolerance.
TEST(OrientationSetCheck, EveryWrongTurnOrMirrorFailsIt) {
  for (const Shape shape : {Shape::Landscape, Shape::Portrait}) {
    SCOPED_TRACE(shape == Shape::Landscape ? "landscape" : "portrait");
    const QImage upright =
        Upright(shape).scaled(110, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(MatchesPicture(upright, Upright(shape)));
    for (const QImage& wrong : {upright.mirrored(true, false), upright.mirrored(false, true),
                                upright.mirrored(true, true)}) {
      EXPECT_FALSE(MatchesPicture(wrong, Upright(shape)));
      EXPECT_GT(orientationset::MeanChannelDifference(wrong, Upright(shape)),
                3 * orientationset::kUprightTolerance);
    }
    const QImage quarter = upright.transformed(QTransform().rotate(90));
    for (const QImage& wrong : {quarter, quarter.mirrored(true, false),
                                quarter.mirrored(false, true), quarter.mirrored(true, true)}) {
      EXPECT_FALSE(MatchesPicture(wrong, Upright(shape)));
    }
  }
}

// Each picture of the set as the viewer and the strip decode it.
class OrientationSetPicture : public ::testing::TestWithParam<Picture> {};

TEST_P(OrientationSetPicture, TheViewerDecodesItUprightFittedAndWhole) {
  const Picture& picture = GetParam();
  const ViewerDecode fitted = DecodeViewerPicture(picture.Path(), QSize(400, 300));
  EXPECT_EQ(fitted.fullSize, picture.UprightSize());
  EXPECT_EQ(fitted.picture.size(), picture.UprightSize().scaled(400, 300, Qt::KeepAspectRatio));
  EXPECT_TRUE(LooksUpright(fitted.picture, picture));
  const ViewerDecode whole = DecodeViewerPicture(picture.Path(), std::nullopt);
  EXPECT_EQ(whole.picture.size(), picture.UprightSize());
  EXPECT_TRUE(LooksUpright(whole.picture, picture));
}

TEST_P(OrientationSetPicture, TheStripThumbnailIsUpright) {
  const QImage thumbnail = StripThumbnailOfFile(GetParam().Path());
  EXPECT_EQ(thumbnail.size(), GetParam().UprightSize().scaled(102, 110, Qt::KeepAspectRatio));
  EXPECT_TRUE(LooksUpright(thumbnail, GetParam()));
}

// The strip's own JPEG decode, which falls back on the image readers only
// when it cannot decode the file: here it must decode every one itself.
TEST_P(OrientationSetPicture, TheFastJpegThumbnailDecodeTurnsItUpright) {
  QFile file(GetParam().Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QSize box(102, 110);
  const QImage thumbnail = DecodeJpegThumbnail(file.readAll(), box, /*enlarge=*/false);
  EXPECT_EQ(thumbnail.size(), GetParam().UprightSize().scaled(box, Qt::KeepAspectRatio));
  EXPECT_TRUE(LooksUpright(thumbnail, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, OrientationSetPicture,
                         ::testing::ValuesIn(orientationset::AllPictures()),
                         orientationset::NameOf);

}  // namespace

}  // namespace tessivar
