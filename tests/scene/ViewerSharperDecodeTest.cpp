#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <functional>
#include <optional>

#include "PictureFiles.h"
#include "SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxImageViewer.h"
#include "scene/ViewerPictureLoader.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using scenetest::WaitFor;

// 800 x 600 columns one pixel wide, black and white in turn: any decode
// smaller than the picture loses them.
QImage Stripes() {
  QImage picture(800, 600, QImage::Format_RGB32);
  for (int x = 0; x < picture.width(); ++x) {
    for (int y = 0; y < picture.height(); ++y) {
      picture.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
  }
  return picture;
}

// A viewer of 400 x 300 in a shown view, with a loader as its picture source.
class ViewerSharperDecode : public ::testing::Test {
 protected:
  ViewerSharperDecode() {
    view.resize(400, 300);
    view.show();
    viewer->SetBounds(0, 0, 400, 300);
    viewer->SetPictureSource(&loader);
    EXPECT_TRUE(Stripes().save(path));
  }

  // Shows the picture from its decode fitted to the viewer.
  void ShowFitted() {
    const QSize box = viewer->DecodeBox();
    loader.Want(path, box);
    ASSERT_TRUE(WaitFor([&] { return loader.Fitted(path, box).has_value(); }));
    viewer->ShowDecoded(path, *loader.Fitted(path, box));
  }

  // What the viewer paints.
  QImage Painted() const {
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    QStyleOptionGraphicsItem option;
    viewer->paint(&painter, &option, nullptr);
    return canvas;
  }

  // Whether the middle row of the painting alternates black and white.
  bool ShowsSinglePixelStripes() const {
    const QImage painted = Painted();
    for (int x = 100; x < 300; ++x) {
      const QRgb left = painted.pixel(x, 150);
      const QRgb right = painted.pixel(x + 1, 150);
      if (qGray(left) + qGray(right) != 255 || (left != qRgb(0, 0, 0) && right != qRgb(0, 0, 0))) {
        return false;
      }
    }
    return true;
  }

  testsupport::TempFolder folder;
  QString path = QString::fromStdString(folder / "stripes.png");
  ViewerPictureLoader loader;
  TdxScene view;
  TvxImageViewer* viewer = new TvxImageViewer(view.Root());
};

TEST_F(ViewerSharperDecode, AFittedDecodeIsPlacedAndZoomedAsThePictureItself) {
  ShowFitted();
  TvxImageViewer whole(view.Root());
  whole.SetBounds(0, 0, 400, 300);
  whole.SetBitmap(Stripes());
  const std::function<void(TvxImageViewer&)> steps[] = {
      [](TvxImageViewer&) {},
      [](TvxImageViewer& v) {
        v.ZoomAbout(1.5, {100, 50});
      },
      [](TvxImageViewer& v) {
        v.ZoomAbout(40, {390, 290});
      },
      [](TvxImageViewer& v) {
        v.ZoomAbout(0.1, {0, 0});
      },
      [](TvxImageViewer& v) { v.ShowActualSize(); },
      [](TvxImageViewer& v) { v.ShowBestFit(); },
  };
  for (const auto& step : steps) {
    step(*viewer);
    step(whole);
    EXPECT_EQ(viewer->PictureRect(), whole.PictureRect());
    EXPECT_EQ(viewer->Scale(), whole.Scale());
    EXPECT_EQ(viewer->Zoomed(), whole.Zoomed());
  }
}

TEST_F(ViewerSharperDecode, ZoomingPastTheFittedDecodeBringsTheFullResolution) {
  ShowFitted();
  ASSERT_EQ(loader.Fitted(path, viewer->DecodeBox())->picture.size(), QSize(400, 300));
  EXPECT_FALSE(ShowsSinglePixelStripes());
  // At the best fit the decode is enough.
  EXPECT_FALSE(loader.Decoding(path));
  EXPECT_FALSE(loader.Full(path));

  viewer->ShowActualSize();
  ASSERT_TRUE(WaitFor([&] { return ShowsSinglePixelStripes(); }));
  EXPECT_EQ(viewer->PictureRect(), QRectF(-200, -150, 800, 600));
  EXPECT_EQ(viewer->Bitmap().size(), QSize(800, 600));
}

TEST_F(ViewerSharperDecode, TheFullPictureIsDecodedOnDemandAndNeverTakenFromAnotherFile) {
  ShowFitted();
  // Asked for the picture at its own size, the viewer decodes the file.
  EXPECT_EQ(viewer->Bitmap(), Stripes());
  // The file now holds another picture: the viewer keeps what it shows.
  scenetest::SavePicture(folder / "stripes.png", Qt::blue, {640, 480});
  EXPECT_EQ(viewer->Bitmap().size(), QSize(400, 300));
  viewer->ShowActualSize();
  ASSERT_TRUE(WaitFor([&] { return loader.Full(path).has_value(); }));
  EXPECT_EQ(viewer->Bitmap().size(), QSize(400, 300));
  EXPECT_FALSE(ShowsSinglePixelStripes());
}

}  // namespace

}  // namespace tessivar
