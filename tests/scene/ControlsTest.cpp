/*
 * Checks the drawn controls by what a user would notice: text widths, pixels in a grabbed image,
 * tool tips, clicks and the window's size. Controls are placed under a view's root, and mouse
 * events go to the view's viewport, so they take the route through the scene to the control.
 * Expected positions follow from the bounds set in each test. Fill colours are chosen to stand out
 * from a black background, so drawn pixels can be told apart.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QToolTip>

#include "SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxLayout.h"
#include "scene/TvxPath.h"
#include "scene/TvxSizeGrip.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

// Each string begins with the one before it, so the width must grow at every step. Size and weight
// are then changed one at a time with the text left as it is, so that only the font can explain
// the growth.
TEST(Text, MeasuredWidthGrowsWithTheTextAndTheFont) {
  TvxText text;
  text.SetFontSize(12);
  text.SetText("");
  EXPECT_EQ(text.TextWidth(), 0);
  double last = 0;
  for (const char* value : {"返", "返回", "返回 >> 风景", "返回 >> 风景 >> 山水"}) {
    text.SetText(QString::fromUtf8(value));
    EXPECT_GT(text.TextWidth(), last) << value;
    last = text.TextWidth();
  }
  text.SetFontSize(21);
  EXPECT_GT(text.TextWidth(), last);
  last = text.TextWidth();
  text.SetText("Tessivar");
  const double regular = text.TextWidth();
  text.SetBold(true);
  EXPECT_GT(text.TextWidth(), regular);
}

TEST(Text, DrawsItsGradientInsideItsBox) {
  TdxScene view;
  view.SetFillColor(Qt::black);
  view.resize(200, 60);
  view.show();
  auto* text = new TvxText(view.Root());
  text->SetBounds(10, 10, 180, 40);
  text->SetFontSize(30);
  text->SetBold(true);
  text->SetFill(TvxBrush::Linear(QColor(0xF7, 0x59, 0x59), QColor(0xFD, 0xF9, 0x7F)));
  text->SetText("Tessivar");
  const QImage image = view.grab().toImage();
  QRect inked;
  bool reddish = false;
  bool yellowish = false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == Qt::black) continue;
      // Grows into the smallest rectangle around every pixel that is not background, which must
      // then lie inside the text's box.
      inked |= QRect(x, y, 1, 1);
      // The limits leave room around the two gradient colours: the first has red 247 and green 89,
      // the second red 253 and green 249. Green is what separates them.
      reddish |= c.red() > 200 && c.green() < 120;
      yellowish |= c.red() > 200 && c.green() > 200;
    }
  }
  EXPECT_TRUE(QRect(10, 10, 180, 40).contains(inked));
  EXPECT_TRUE(reddish && yellowish) << "the gradient runs from red at the top to yellow";
}

// A button on a view, with the mouse driven over the view's viewport.
class ButtonOnView : public ::testing::Test {
 protected:
  // The icon is aligned to fill the whole button, so the mouse meets the icon first and the button
  // has to react through it.
  ButtonOnView() {
    view.resize(300, 100);
    view.show();
    button->SetBounds(100, 20, 20, 20);
    button->SetHint(QString::fromUtf8("最大化"));
    auto* icon = new TvxPath(button);
    icon->SetAlign(TvxAlign::Client);
    icon->SetPath(QPainterPath(QPointF(0, 0)));
  }
  // The tool tip belongs to the application, not to the view, so one left showing would upset the
  // next test that expects none.
  ~ButtonOnView() override { QToolTip::hideText(); }

  QWidget* Surface() { return view.viewport(); }

  TdxScene view;
  TvxButton* button = new TvxButton(view.Root());
};

// The button covers 100 to 120 across and 20 to 40 down, so (110, 30) is its middle and the other
// two points are clear of it.
TEST_F(ButtonOnView, ShowsItsHintWhileTheMouseIsOverIt) {
  scenetest::SendMouse(Surface(), QEvent::MouseMove, QPoint(10, 10));
  EXPECT_TRUE(QToolTip::text().isEmpty());
  scenetest::SendMouse(Surface(), QEvent::MouseMove, QPoint(110, 30));
  EXPECT_EQ(QToolTip::text(), QString::fromUtf8("最大化"));
  scenetest::SendMouse(Surface(), QEvent::MouseMove, QPoint(200, 80));
  // Polled, because Qt may hide a tool tip only after a short delay.
  EXPECT_TRUE(scenetest::WaitFor([] { return QToolTip::text().isEmpty(); }));
}

TEST_F(ButtonOnView, ClickThroughItsIconFiresOnce) {
  QSignalSpy clicks(button, &TvxControl::Clicked);
  scenetest::Click(Surface(), QPoint(110, 30));
  EXPECT_EQ(clicks.count(), 1);
  // Pressed on the button but released outside it: no click.
  scenetest::SendMouse(Surface(), QEvent::MouseButtonPress, QPoint(110, 30), Qt::LeftButton,
                       Qt::LeftButton);
  scenetest::SendMouse(Surface(), QEvent::MouseButtonRelease, QPoint(250, 80), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  // A hidden button takes no clicks.
  button->SetVisible(false);
  scenetest::Click(Surface(), QPoint(110, 30));
  EXPECT_EQ(clicks.count(), 1);
}

TEST(BitmapButton, PutsItsPictureAboveItsCaption) {
  TdxScene view;
  view.SetFillColor(Qt::black);
  // With smoothing off, the enlarged picture keeps pure green up to its edges, and the exact
  // colour search finds all 80 by 80 pixels.
  view.setRenderHints({});
  view.resize(200, 200);
  view.show();
  auto* cell = new TvxBitmapButton(view.Root());
  cell->SetBounds(20, 20, 100, 120);
  cell->SetBitmapSize(80);
  cell->SetText(QString::fromUtf8("风景"));
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::green);
  cell->SetBitmap(picture);

  EXPECT_LE(cell->BitmapRect().bottom(), cell->CaptionRect().top());
  EXPECT_EQ(cell->BitmapRect().size(), QSizeF(80, 80));
  // The rectangles are in the cell's own coordinates: 50 is the middle of its width of 100. That
  // is why the cell's top, 20, is added when comparing with pixels of the view below.
  EXPECT_NEAR(cell->BitmapRect().center().x(), 50, 0.5);
  const QRect green = scenetest::PixelsOf(view.grab().toImage(), Qt::green);
  EXPECT_EQ(green.size(), QSize(80, 80));
  EXPECT_LE(green.bottom(), 20 + cell->CaptionRect().top());
  EXPECT_TRUE(QRectF(20, 20, 100, 120).contains(QRectF(green)));

  // A picture size larger than the room above the caption shrinks to it.
  cell->SetBitmapSize(500);
  EXPECT_LE(cell->BitmapRect().bottom(), cell->CaptionRect().top());
  EXPECT_LE(cell->BitmapRect().width(), 100);

  cell->ClearBitmap();
  EXPECT_TRUE(scenetest::PixelsOf(view.grab().toImage(), Qt::green).isEmpty());
}

// The grip sits in the corner at 400 - 35 = 365 and 300 - 28 = 272. Dragging by (50, 40) makes the
// window 450 by 340, and the alignment must then carry the grip along to 415 and 312.
TEST(SizeGrip, DraggingItResizesTheWindow) {
  TdxScene view;
  view.resize(400, 300);
  view.show();
  auto* grip = new TvxSizeGrip(view.Root());
  grip->SetSize(35, 28);
  grip->SetAlign(TvxAlign::BottomRight);
  EXPECT_EQ(QPointF(grip->X(), grip->Y()), QPointF(365, 272));

  // About the middle of the grip, so the press surely lands on it.
  const QPoint on(400 - 17, 300 - 14);
  scenetest::SendMouse(view.viewport(), QEvent::MouseButtonPress, on, Qt::LeftButton,
                       Qt::LeftButton);
  scenetest::SendMouse(view.viewport(), QEvent::MouseMove, on + QPoint(50, 40), Qt::NoButton,
                       Qt::LeftButton);
  scenetest::SendMouse(view.viewport(), QEvent::MouseButtonRelease, on + QPoint(50, 40),
                       Qt::LeftButton);
  EXPECT_EQ(view.size(), QSize(450, 340));
  // The root must follow the window's new size, since the grip is aligned within it.
  EXPECT_EQ(view.Root()->Width(), 450);
  EXPECT_EQ(QPointF(grip->X(), grip->Y()), QPointF(415, 312));
}

}  // namespace

}  // namespace tessivar
