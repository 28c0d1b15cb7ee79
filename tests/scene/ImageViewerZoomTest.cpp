/*
 * Checks how the image viewer scales and places its picture through best fit, zoom, actual size,
 * resizing, panning and wheel turns. A picture is set first, which brings the viewer to the best
 * fit, and the tests then zoom or drag from there. Two coordinate systems are in play: calls on
 * the viewer and its picture rectangle use viewer points, while synthetic mouse and wheel events
 * go to the scene's viewport and are shifted by the viewer's position. Helpers convert between
 * viewer points and picture pixels from the current rectangle and scale, so a pixel noted before a
 * change can be looked up after it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>

#include "PictureFiles.h"
#include "SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxImageViewer.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using scenetest::SendMouse;

// Abserved positions and scales come out of chained multiplications and divisions, so they are
// compared within this absolute margin.
constexpr double kTolerance = 1e-9;

// A viewer of 400 x 300 placed off the view's corner, so its coordinates are
// not the view's.
class ImageViewerZoom : public ::testing::Test {
 protected:
  // Both the placement and the event coordinates use this offset. A mix-up of view and viewer
  // coordinates would therefore show as an error of 20 or 10.
  static constexpr QPointF kViewerAt{20, 10};

  ImageViewerZoom() {
    view.resize(440, 320);
    view.show();
    viewer->SetBounds(kViewerAt.x(), kViewerAt.y(), 400, 300);
  }

  void Show(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::red);
    viewer->SetBitmap(picture);
  }

  // Mouse events carry whole pixels, so fractional points are rounded: (200, 150) becomes (220,
  // 160), while a midpoint such as (201.5, 150.5) moves by half a pixel.
  QPoint InView(QPointF viewerPoint) const { return (viewerPoint + kViewerAt).toPoint(); }

  // The picture pixel (fractional) drawn at a viewer point, and back.
  QPointF PixelAt(QPointF viewerPoint) const {
    // For 2000 x 1500 at the best fit the scale is 0.2 and the top left is (0, 0), so viewer point
    // (200, 150) gives pixel (1000, 750). The result depends on the current zoom, so take it
    // before the call under test.
    return (viewerPoint - viewer->PictureRect().topLeft()) / viewer->Scale();
  }
  QPointF ViewerPointOf(QPointF pixel) const {
    return viewer->PictureRect().topLeft() + pixel * viewer->Scale();
  }

  // A left-button press, two moves and the release.
  void Drag(QPointF from, QPointF to) {
    SendMouse(view.viewport(), QEvent::MouseButtonPress, InView(from), Qt::LeftButton,
              Qt::LeftButton);
    // A move is caused by no button, but the left one is passed as held, which is what makes it a
    // drag. Stopping halfway shows that the moves add up to the whole distance.
    SendMouse(view.viewport(), QEvent::MouseMove, InView((from + to) / 2), Qt::NoButton,
              Qt::LeftButton);
    SendMouse(view.viewport(), QEvent::MouseMove, InView(to), Qt::NoButton, Qt::LeftButton);
    SendMouse(view.viewport(), QEvent::MouseButtonRelease, InView(to), Qt::LeftButton);
  }

  // Along each axis the picture covers the viewer when it is longer and is
  // centred when it is shorter.
  void ExpectPlacedInTheViewer() const {
    const QRectF picture = viewer->PictureRect();
    const QRectF bounds = viewer->boundingRect();
    // Equal lengths take the centring branch, where both rules agree: a centred picture of the
    // viewer's length also covers it.
    if (picture.width() > bounds.width()) {
      EXPECT_LE(picture.left(), 0);
      EXPECT_GE(picture.right(), bounds.right());
    } else {
      EXPECT_NEAR(picture.center().x(), bounds.center().x(), kTolerance);
    }
    if (picture.height() > bounds.height()) {
      EXPECT_LE(picture.top(), 0);
      EXPECT_GE(picture.bottom(), bounds.bottom());
    } else {
      EXPECT_NEAR(picture.center().y(), bounds.center().y(), kTolerance);
    }
  }

  // Must stay declared before the viewer, whose initializer calls Root() on it.
  TdxScene view;
  TvxImageViewer* viewer = new TvxImageViewer(view.Root());
};

TEST_F(ImageViewerZoom, EveryPictureStartsAtTheBestFit) {
  struct Case {
    QSize picture;
    QRectF drawn;
  };
  // The scale is the smaller of the two side ratios. For 800 x 200 that is min(400 / 800, 300 /
  // 200) = 0.5, so 400 x 100 is drawn, with (300 - 100) / 2 = 100 left above it.
  const Case cases[] = {{{2000, 1500}, {0, 0, 400, 300}},
                        {{800, 200}, {0, 100, 400, 100}},
                        {{100, 300}, {150, 0, 100, 300}},
                        {{40, 30}, {0, 0, 400, 300}}};  // enlarged to fit
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
    // In the first round no picture is set yet, so this also covers the call on an empty viewer.
    viewer->ShowActualSize();  // a zoom left from the picture before
    Show(c.picture);
    EXPECT_FALSE(viewer->Zoomed());
    EXPECT_EQ(viewer->PictureRect(), c.drawn);
    EXPECT_DOUBLE_EQ(viewer->Scale(), c.drawn.width() / c.picture.width());
  }
}

TEST_F(ImageViewerZoom, LoadingAFileResetsTheZoomAndAFailedLoadKeepsIt) {
  testsupport::TempFolder folder;
  const QString wide = scenetest::SavePicture(folder / "wide.png", Qt::red, {800, 200});
  ASSERT_TRUE(viewer->LoadFromFile(wide));
  // The best fit is 0.5, so this gives scale 1.5 and a picture 1200 wide with its left edge at
  // -200, a place that a reset could not produce by chance.
  viewer->ZoomAbout(3, QPointF(100, 150));
  ASSERT_TRUE(viewer->Zoomed());
  const QRectF zoomed = viewer->PictureRect();
  EXPECT_FALSE(viewer->LoadFromFile(QString::fromStdString(folder / "missing.png")));
  EXPECT_EQ(viewer->PictureRect(), zoomed);

  // Loading the same file again resets the zoom too.
  ASSERT_TRUE(viewer->LoadFromFile(wide));
  EXPECT_FALSE(viewer->Zoomed());
  EXPECT_EQ(viewer->PictureRect(), QRectF(0, 100, 400, 100));
}

TEST_F(ImageViewerZoom, ZoomKeepsThePictureUnderTheAnchorInPlace) {
  struct Case {
    QPointF anchor;
    double factor;
  };
  const Case cases[] = {{{200, 150}, 2},     {{0, 0}, 2},      {{399.5, 299}, 1.25},
                        {{37, 250}, 3},      {{0, 0}, 0.5},    {{399.5, 299}, 0.5},
                        {{312.25, 18}, 0.8}, {{100, 75}, 7.5}, {{250, 290}, 1.01}};
  // The picture has the viewer's proportions: at the best fit it covers the
  // whole viewer, so no anchor is pushed off by the placement rule.
  Show({2000, 1500});
  for (const bool fromActualSize : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "actual size first " << fromActualSize << ", anchor " << c.anchor.x() << ","
                   << c.anchor.y() << ", factor " << c.factor);
      if (fromActualSize) {
        viewer->ShowActualSize();
      } else {
        viewer->ShowBestFit();
      }
      const double before = viewer->Scale();
      const QPointF pixel = PixelAt(c.anchor);
      viewer->ZoomAbout(c.factor, c.anchor);
      // Zooming out stops at the best fit here: from 0.2 a factor of 0.5 would give 0.1, and 0.2
      // is expected instead.
      const double expected = std::max(before * c.factor, 0.2);  // the best fit is 0.2
      EXPECT_NEAR(viewer->Scale(), expected, kTolerance);
      // The exact comparison works because std::max hands back the literal itself when the limit
      // applies.
      if (expected == 0.2) continue;  // zoomed out to the best fit: centred instead
      EXPECT_TRUE(viewer->Zoomed());
      const QPointF after = ViewerPointOf(pixel);
      EXPECT_NEAR(after.x(), c.anchor.x(), kTolerance);
      EXPECT_NEAR(after.y(), c.anchor.y(), kTolerance);
    }
  }
}

TEST_F(ImageViewerZoom, ZoomStaysWithinItsBounds) {
  Show({2000, 1500});  // best fit 0.2
  viewer->ZoomAbout(1e6, QPointF(10, 10));
  // The upper limit: 0.2 times a million is cut to 32.
  EXPECT_DOUBLE_EQ(viewer->Scale(), 32);
  viewer->ZoomAbout(1e-6, QPointF(10, 10));
  EXPECT_FALSE(viewer->Zoomed());
  EXPECT_DOUBLE_EQ(viewer->Scale(), 0.2);
  // Steps in and the same steps out come back to the best fit, rounding and all.
  for (int step = 0; step < 5; ++step) viewer->ZoomAbout(1.05, QPointF(123, 45));
  // The way out uses another anchor, yet must end in the same rectangle. Five steps reach about
  // 0.255, and the product on the way back may miss 0.2 by a rounding error, which still has to
  // count as the best fit.
  for (int step = 0; step < 5; ++step) viewer->ZoomAbout(1 / 1.05, QPointF(300, 200));
  EXPECT_FALSE(viewer->Zoomed());
  EXPECT_EQ(viewer->PictureRect(), QRectF(0, 0, 400, 300));

  // The lower limit is the smaller of the best fit and the actual size: 0.2 for the large picture
  // above, 1 for this one. Scales from 1 up to 10 are thus a zoom below the best fit.
  Show({40, 30});  // best fit 10: the actual size is the floor
  viewer->ZoomAbout(0.5, QPointF(200, 150));
  EXPECT_TRUE(viewer->Zoomed());
  EXPECT_DOUBLE_EQ(viewer->Scale(), 5);
  viewer->ZoomAbout(1e-6, QPointF(200, 150));
  EXPECT_DOUBLE_EQ(viewer->Scale(), 1);
  // A step past the best fit stops on it.
  viewer->ZoomAbout(2, QPointF(200, 150));
  // From 2 this would reach 16, which is within the limit of 32, so it is crossing the best fit of
  // 10 that stops it.
  viewer->ZoomAbout(8, QPointF(200, 150));
  EXPECT_FALSE(viewer->Zoomed());
  EXPECT_DOUBLE_EQ(viewer->Scale(), 10);

  Show({4, 3});  // best fit 100, past the zoom limit: it stays at the best fit
  viewer->ZoomAbout(2, QPointF(200, 150));
  EXPECT_FALSE(viewer->Zoomed());
  EXPECT_DOUBLE_EQ(viewer->Scale(), 100);

  // Factors that are no zoom change nothing.
  Show({2000, 1500});
  viewer->ShowActualSize();
  // Starting from 1 tells an ignored factor from one that was clamped, which would leave 0.2 or
  // 32.
  for (const double factor : {0.0, -2.0, std::nan(""), HUGE_VAL}) {
    viewer->ZoomAbout(factor, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(viewer->Scale(), 1);
  }
}

TEST_F(ImageViewerZoom, ActualSizeIsOnePixelPerDevicePixelAboutTheCentre) {
  // Scale counts logical units per picture pixel, so at a device pixel ratio of 2 the actual size
  // is 0.5.
  const double actual = 1 / view.devicePixelRatioF();
  Show({40, 30});
  viewer->ShowActualSize();
  EXPECT_TRUE(viewer->Zoomed());
  EXPECT_DOUBLE_EQ(viewer->Scale(), actual);
  EXPECT_EQ(viewer->PictureRect().center(), QPointF(200, 150));

  Show({2000, 1500});
  viewer->ShowActualSize();
  EXPECT_DOUBLE_EQ(viewer->Scale(), actual);
  EXPECT_EQ(viewer->PictureRect().center(), QPointF(200, 150));
  // Zoomed elsewhere, the picture point at the centre stays there.
  viewer->ZoomAbout(4, QPointF(20, 30));
  // The anchor is off centre, so this is no longer the middle of the picture. At a ratio of 1 it
  // is pixel (865, 660) rather than (1000, 750), and going back to actual size must not recentre
  // the picture.
  const QPointF centre = PixelAt(QPointF(200, 150));
  viewer->ShowActualSize();
  EXPECT_DOUBLE_EQ(viewer->Scale(), actual);
  EXPECT_NEAR(PixelAt(QPointF(200, 150)).x(), centre.x(), kTolerance);
  EXPECT_NEAR(PixelAt(QPointF(200, 150)).y(), centre.y(), kTolerance);

  viewer->ShowBestFit();
  EXPECT_FALSE(viewer->Zoomed());
  EXPECT_EQ(viewer->PictureRect(), QRectF(0, 0, 400, 300));
}

TEST_F(ImageViewerZoom, AZoomedPictureStaysInTheViewer) {
  Show({800, 600});
  viewer->ShowActualSize();
  // Zooming out by a corner would uncover the viewer's far side.
  viewer->ZoomAbout(0.6, QPointF(0, 0));
  // Keeping the corner in place would put the left edge at -120 and the right one at 360, short of
  // 400. The picture has to shift right by 40, so here covering the viewer wins over the anchor.
  EXPECT_DOUBLE_EQ(viewer->Scale(), 0.6);
  ExpectPlacedInTheViewer();

  Show({800, 100});
  viewer->ShowActualSize();
  viewer->ZoomAbout(2, QPointF(30, 20));  // 200 high: stays centred vertically
  ExpectPlacedInTheViewer();
  EXPECT_DOUBLE_EQ(viewer->PictureRect().top(), 50);
}

TEST_F(ImageViewerZoom, ResizingKeepsTheBestFitOrTheZoom) {
  Show({2000, 1500});
  viewer->SetSize(500, 250);
  EXPECT_FALSE(viewer->Zoomed());
  // The scale is min(500 / 2000, 250 / 1500) = 1/6, so the height fills the viewer and the width
  // is centred. QRectF compares approximately, which lets these fractions go through EXPECT_EQ.
  EXPECT_EQ(viewer->PictureRect(), QRectF(500.0 / 2 - 2000.0 / 12, 0, 2000.0 / 6, 250));

  viewer->ShowActualSize();
  viewer->ZoomAbout(2, QPointF(60, 40));
  // The pixel at the viewer's centre is what a resize keeps, so it is looked up at (250, 125)
  // before and at (150, 100) after.
  const QPointF centre = PixelAt(QPointF(250, 125));
  viewer->SetSize(300, 200);
  EXPECT_TRUE(viewer->Zoomed());
  EXPECT_DOUBLE_EQ(viewer->Scale(), 2);
  EXPECT_NEAR(PixelAt(QPointF(150, 100)).x(), centre.x(), kTolerance);
  EXPECT_NEAR(PixelAt(QPointF(150, 100)).y(), centre.y(), kTolerance);

  // Growing past the picture's edge or past the whole picture moves it back.
  Show({800, 600});
  viewer->ShowActualSize();
  Drag(QPointF(10, 10), QPointF(290, 290));  // to the top left corner
  ASSERT_EQ(viewer->PictureRect().topLeft(), QPointF(0, 0));
  // The first size would open a gap at the top left, the second exceeds the picture both ways and
  // centres it at (100, 50), and the third covers across but centres down. The scale stays 1
  // although the best fit changes each time.
  for (const QSizeF size : {QSizeF(600, 400), QSizeF(1000, 700), QSizeF(700, 800)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    viewer->SetSize(size.width(), size.height());
    EXPECT_DOUBLE_EQ(viewer->Scale(), 1);
    ExpectPlacedInTheViewer();
  }
}

TEST_F(ImageViewerZoom, ADragPansAZoomedPictureAndIsNoClick) {
  // The first case moves 3 across and 1 down, 4 in the Manhattan length Qt measures drags by, and
  // must stay below the threshold to be a click.
  ASSERT_GT(QApplication::startDragDistance(), 4);
  struct Case {
    const char* what;
    QSize picture;
    QPointF from;
    QPointF to;
    QPointF topLeft;  // of the picture after the drag; at actual size it is centred before
    int clicks;
  };
  // At actual size 800 x 600 starts at (-200, -150). The drag by (50, 20) ends at (-150, -130), so
  // the stretch before the drag distance was reached counts as well. The far limits are 400 - 800
  // = -400 and 300 - 600 = -300.
  const Case cases[] = {
      {"a move under the drag distance is a click",
       {800, 600},
       {200, 150},
       {203, 151},
       {-200, -150},
       1},
      {"a drag pans", {800, 600}, {200, 150}, {250, 170}, {-150, -130}, 0},
      {"up to the left and top edges", {800, 600}, {10, 10}, {390, 290}, {0, 0}, 0},
      {"up to the right and bottom edges", {800, 600}, {390, 290}, {10, 10}, {-400, -300}, 0},
      {"a short side stays centred", {800, 100}, {200, 150}, {260, 250}, {-140, 100}, 0},
      {"leaving the viewer", {800, 600}, {200, 150}, {-100, 400}, {-400, 0}, 0},
  };
  QSignalSpy clicks(viewer, &TvxControl::Clicked);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show(c.picture);
    viewer->ShowActualSize();
    clicks.clear();
    Drag(c.from, c.to);
    EXPECT_EQ(viewer->PictureRect(), QRectF(c.topLeft, QSizeF(c.picture)));
    EXPECT_EQ(clicks.count(), c.clicks);
    ExpectPlacedInTheViewer();
  }
  // The press after a drag clicks again.
  clicks.clear();
  // The last case was a drag released outside the viewer, and its suppression of the click must
  // not carry over.
  scenetest::Click(view.viewport(), InView(QPointF(200, 150)));
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ImageViewerZoom, WithoutZoomADragNeitherPansNorStopsTheClick) {
  Show({800, 200});
  QSignalSpy clicks(viewer, &TvxControl::Clicked);
  Drag(QPointF(200, 150), QPointF(203, 151));
  // Far beyond the drag distance, yet at the best fit it still counts as a click, giving two in
  // total.
  Drag(QPointF(100, 150), QPointF(300, 250));
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(viewer->PictureRect(), QRectF(0, 100, 400, 100));
}

TEST_F(ImageViewerZoom, PaintsOnlyInsideTheViewer) {
  Show({800, 600});
  viewer->ShowActualSize();
  viewer->ZoomAbout(3, QPointF(50, 50));
  // The picture is 2400 x 1800 here, so equality shows both that it is clipped and that it leaves
  // no gap.
  EXPECT_EQ(scenetest::PaintedArea(*viewer), viewer->boundingRect());

  Show({40, 30});
  viewer->ShowActualSize();
  // The space around a small picture is left unpainted.
  EXPECT_EQ(scenetest::PaintedArea(*viewer), QRectF(180, 135, 40, 30));
}

TEST_F(ImageViewerZoom, WheelTurnsAreReportedAndLeftToTheListener) {
  struct Case {
    QPoint angleDelta;
    Qt::KeyboardModifiers modifiers;
    int reported;
  };
  // The last turn lies on the x axis with y at 0, as Qt can deliver it while Alt is held, and is
  // reported with the same value.
  const Case cases[] = {{{0, 120}, Qt::NoModifier, 120},
                        {{0, -240}, Qt::ControlModifier, -240},
                        {{-120, 0}, Qt::ShiftModifier | Qt::AltModifier, -120}};
  Show({800, 600});
  QSignalSpy turns(viewer, &TvxImageViewer::WheelTurned);
  const QPointF at(130, 70);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    turns.clear();
    QWheelEvent event(QPointF(InView(at)), QPointF(view.viewport()->mapToGlobal(InView(at))),
                      QPoint(), c.angleDelta, Qt::NoButton, c.modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
    EXPECT_TRUE(event.isAccepted());
    ASSERT_EQ(turns.count(), 1);
    EXPECT_EQ(turns.at(0).at(0).toInt(), c.reported);
    // The event was sent at (150, 80) in the view, and the signal carries the point in viewer
    // coordinates.
    EXPECT_EQ(turns.at(0).at(1).toPointF(), at);
    EXPECT_EQ(turns.at(0).at(2).value<Qt::KeyboardModifiers>(), c.modifiers);
    EXPECT_FALSE(viewer->Zoomed());
  }
}

}  // namespace

}  // namespace tessivar
