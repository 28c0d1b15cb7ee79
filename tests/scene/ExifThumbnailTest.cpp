#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>
#include <functional>
#include <memory>

#include "ExifJpegFiles.h"
#include "OrientationSet.h"
#include "SceneTestSupport.h"
#include "scene/ExifThumbnail.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using exifjpeg::ExifBlock;
using exifjpeg::JpegBytes;
using exifjpeg::JpegWithExif;

QImage Filled(QSize size, const QColor& colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

bool Near(const QColor& pixel, const QColor& colour) {
  constexpr int kNear = 40;
  return std::abs(pixel.red() - colour.red()) <= kNear &&
         std::abs(pixel.green() - colour.green()) <= kNear &&
         std::abs(pixel.blue() - colour.blue()) <= kNear;
}

// A red picture of 1200 x 900 whose Exif thumbnail is green: the strip's
// thumbnail tells which of the two was decoded. Items of 110 on a strip 118
// high: thumbnails fit 102 x 110.
class ExifThumbnails : public ::testing::Test {
 protected:
  ExifThumbnails() {
    view->resize(400, 118);
    view->show();
    strip->SetAlign(TvxAlign::Client);
    strip->SetItemWidth(110);
    strip->SetShowFileName(false);
  }

  // The strip's thumbnail of a picture file made of `bytes`.
  QImage StripThumbnailOf(const QByteArray& bytes) {
    const std::string path = folder / ("picture" + std::to_string(strip->Count()) + ".jpg");
    EXPECT_TRUE(exifjpeg::WriteFile(path, bytes));
    const int index = strip->Count();
    EXPECT_TRUE(strip->AddFile(QString::fromStdString(path)));
    EXPECT_TRUE(scenetest::WaitFor([&] { return !strip->ItemThumbnail(index).isNull(); }));
    return strip->ItemThumbnail(index);
  }

  static QColor CentreOf(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  const QImage picture = Filled({1200, 900}, Qt::red);
  const QByteArray thumbnail = JpegBytes(Filled({160, 120}, Qt::green));
  testsupport::TempFolder folder;
  std::unique_ptr<TdxScene> view = std::make_unique<TdxScene>();
  TvxHorzImageListBox* strip = new TvxHorzImageListBox(view->Root());
};

TEST_F(ExifThumbnails, TheStripDecodesTheExifThumbnailInEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const QImage shown =
        StripThumbnailOf(JpegWithExif(picture, ExifBlock(1, thumbnail, bigEndian)));
    EXPECT_EQ(shown.width(), 102);
    EXPECT_TRUE(Near(CentreOf(shown), Qt::green));
  }
}

TEST_F(ExifThumbnails, AThumbnailTooSmallForTheItemGivesWayToThePicture) {
  const QByteArray small = JpegBytes(Filled({40, 30}, Qt::green));
  const QImage shown = StripThumbnailOf(JpegWithExif(picture, ExifBlock(1, small)));
  EXPECT_EQ(shown.width(), 102);
  EXPECT_TRUE(Near(CentreOf(shown), Qt::red));
}

// The thumbnail is stored the way round the picture is: 160 x 80, green on the
// left, tagged to be turned a quarter clockwise, shows 80 x 160 green on top.
TEST_F(ExifThumbnails, TheThumbnailIsTurnedAsThePictureIs) {
  QImage stored = Filled({160, 80}, Qt::blue);
  QPainter(&stored).fillRect(0, 0, 80, 80, Qt::green);
  const QImage shown = StripThumbnailOf(
      JpegWithExif(Filled({1200, 600}, Qt::red), ExifBlock(6, JpegBytes(stored, 100))));
  ASSERT_EQ(shown.size(), QSize(55, 110));
  EXPECT_TRUE(Near(shown.pixelColor(27, 20), Qt::green));
  EXPECT_TRUE(Near(shown.pixelColor(27, 90), Qt::blue));
}

// The set's pictures carry no Exif thumbnail of their own. Each is given
// one as a camera stores it: its own pixels as the file stores them, small,
// in the same orientation. Made a negative, it tells the strip's thumbnail
// came from it, and that thumbnail must be upright.
class ExifThumbnailsOfTheSet : public ExifThumbnails,
                               public ::testing::WithParamInterface<orientationset::Picture> {};

TEST_P(ExifThumbnailsOfTheSet, TheThumbnailOfEachOrientationIsShownUpright) {
  const orientationset::Picture& picture = GetParam();
  const QImage stored = orientationset::Stored(picture);
  ASSERT_FALSE(stored.isNull());
  QImage small = stored.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  small.invertPixels();
  const QImage shown = StripThumbnailOf(JpegWithExif(
      stored, ExifBlock(static_cast<quint16>(picture.orientation), JpegBytes(small, 95))));
  QImage negative = orientationset::Upright(picture.shape);
  negative.invertPixels();
  EXPECT_TRUE(orientationset::MatchesPicture(shown, negative));
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, ExifThumbnailsOfTheSet,
                         ::testing::ValuesIn(orientationset::AllPictures()),
                         orientationset::NameOf);

// A segment that lies or is broken is passed over: the picture itself is
// decoded, and nothing is read outside the segment (the sanitizer build
// would stop there).
TEST_F(ExifThumbnails, ABrokenOrLyingSegmentFallsBackToThePicture) {
  using exifjpeg::TiffWriter;
  const TiffWriter tiff(false);
  struct Case {
    const char* name;
    std::function<void(QByteArray&)> spoil;
  };
  const Case cases[] = {
      {"thumbnail longer than the segment",
       [&](QByteArray& exif) {
         tiff.PutAt<quint32>(exif, exifjpeg::kThumbnailLengthValueAt, 100000);
       }},
      {"thumbnail starting past the segment",
       [&](QByteArray& exif) {
         tiff.PutAt<quint32>(exif, exifjpeg::kThumbnailStartValueAt, 60000);
       }},
      {"start and length that overflow",
       [&](QByteArray& exif) {
         tiff.PutAt<quint32>(exif, exifjpeg::kThumbnailStartValueAt, 0xFFFFFFF0);
         tiff.PutAt<quint32>(exif, exifjpeg::kThumbnailLengthValueAt, 0x20);
       }},
      {"empty thumbnail",
       [&](QByteArray& exif) { tiff.PutAt<quint32>(exif, exifjpeg::kThumbnailLengthValueAt, 0); }},
      {"directory of 65535 entries",
       [&](QByteArray& exif) {
         tiff.PutAt<quint16>(exif, exifjpeg::kFirstDirectoryCountAt, 0xFFFF);
       }},
      {"second directory past the segment",
       [&](QByteArray& exif) {
         tiff.PutAt<quint32>(exif, exifjpeg::kSecondDirectoryOffsetAt, 0xFFFFFF00);
       }},
      {"second directory is the first",
       [&](QByteArray& exif) { tiff.PutAt<quint32>(exif, exifjpeg::kSecondDirectoryOffsetAt, 8); }},
      {"thumbnail that is no picture",
       [&](QByteArray& exif) { exif.replace(exifjpeg::kThumbnailAt, 16, QByteArray(16, 'x')); }},
      {"thumbnail cut short",
       [&](QByteArray& exif) {
         tiff.PutAt<quint32>(exif, exifjpeg::kThumbnailLengthValueAt, 200);
       }},
      {"unknown byte order", [&](QByteArray& exif) { exif[exifjpeg::kTiffStart] = 'X'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray exif = ExifBlock(1, thumbnail);
    c.spoil(exif);
    const QImage shown = StripThumbnailOf(JpegWithExif(picture, exif));
    EXPECT_EQ(shown.width(), 102);
    EXPECT_TRUE(Near(CentreOf(shown), Qt::red));
  }
}

// Every cut of a file's first bytes, wherever it falls, gives nothing or the
// whole thumbnail, never bytes from past the cut.
TEST(ExifThumbnailReader, AHeadCutAnywhereGivesNothingOrTheWholeThumbnail) {
  const QByteArray thumbnail = JpegBytes(Filled({160, 120}, Qt::green));
  const QByteArray file = JpegWithExif(Filled({64, 48}, Qt::red), ExifBlock(6, thumbnail));
  const qsizetype segmentEnd = 2 + 4 + ExifBlock(6, thumbnail).size();
  for (qsizetype cut = 0; cut <= file.size(); ++cut) {
    const auto found = FindExifThumbnail(QByteArray(file.constData(), cut));
    if (cut < segmentEnd) {
      ASSERT_FALSE(found.has_value()) << cut;
    } else {
      ASSERT_TRUE(found.has_value()) << cut;
      EXPECT_EQ(found->jpeg, thumbnail);
      EXPECT_EQ(found->transformation, QImageIOHandler::TransformationRotate90);
    }
  }
}

}  // namespace

}  // namespace tessivar
