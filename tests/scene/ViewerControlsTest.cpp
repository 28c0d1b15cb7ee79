/*
 * Drives the viewer's controls as a user would and checks the state and signals that result. Most
 * tests put a control on a shown TdxScene, send synthetic mouse or wheel events to its viewport
 * and compare positions worked out from the sizes set at the start; a few use a control with no
 * view at all. Where a control fills the view, viewport and control coordinates agree, so the
 * numbers in the events can be compared directly. Signal spies are created before the input they
 * count. Results that arrive through the event loop, such as animation and movie errors, are
 * waited for with WaitFor.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QWheelEvent>

#include "PictureFiles.h"
#include "SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxButton.h"
#include "scene/TvxFlashPlayer.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxLayout.h"
#include "scene/TvxMessagePopup.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxTextBox.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

// Turns the wheel by whole steps; Qt counts 120 units of angle to a usual step. Positive steps
// scroll back towards the start, negative ones towards the end. The event is delivered before the
// function returns, so callers can check the offset at once.
void Wheel(QWidget* widget, QPoint at, int steps) {
  QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, 120 * steps),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

// The thumbnail strip on a view, 4 items of 110 in 300 pixels.
class Strip : public ::testing::Test {
 protected:
  Strip() {
    view.resize(300, 118);
    view.show();
    strip->SetAlign(TvxAlign::Client);
    strip->SetItemWidth(110);
    strip->SetShowFileName(false);
    const char* names[] = {"a.png", "b.jpg", "c.bmp", "d.PNG"};
    // The files are written before they are added, so each item has a real picture behind it.
    for (const char* name : names) scenetest::SavePicture(folder / name, Qt::blue);
    for (const char* name : names)
      EXPECT_TRUE(strip->AddFile(QString::fromStdString(folder / name)));
  }

  testsupport::TempFolder folder;
  TdxScene view;
  // Declared after view, because its initialiser needs the view's root.
  TvxHorzImageListBox* strip = new TvxHorzImageListBox(view.Root());
};

TEST_F(Strip, TakesOnlyFilesWithAPictureExtension) {
  EXPECT_FALSE(strip->AddFile(QString::fromStdString(folder / "notes.txt")));
  EXPECT_FALSE(strip->AddFile(QString::fromStdString(folder / "noextension")));
  // The extension decides; a broken picture still gets its (empty) item.
  std::ofstream(folder / "broken.png") << "not a picture";
  EXPECT_TRUE(strip->AddFile(QString::fromStdString(folder / "broken.png")));
  // The four from the fixture and the broken one; the two refused files left no item behind.
  ASSERT_EQ(strip->Count(), 5);
  EXPECT_EQ(strip->ItemFileName(4), QString::fromStdString(folder / "broken.png"));
  strip->SetItemText(4, QString::fromUtf8("山水"));
  EXPECT_EQ(strip->ItemText(4), QString::fromUtf8("山水"));
  // An index past the last item gives an empty text.
  EXPECT_EQ(strip->ItemText(5), QString());
  strip->Clear();
  EXPECT_EQ(strip->Count(), 0);
  EXPECT_EQ(strip->ItemIndex(), -1);
}

TEST_F(Strip, ReportsEveryChangeOfSelection) {
  QSignalSpy changes(strip, &TvxHorzImageListBox::Changed);
  // Adding files selects nothing by itself.
  EXPECT_EQ(strip->ItemIndex(), -1);
  strip->SetItemIndex(0);
  strip->SetItemIndex(0);  // no change
  EXPECT_EQ(changes.count(), 1);
  // With nothing scrolled, x 150 lies in the second item, which spans 110 to 220.
  scenetest::Click(view.viewport(), QPoint(150, 50));  // the second item
  EXPECT_EQ(strip->ItemIndex(), 1);
  EXPECT_EQ(changes.count(), 2);
  strip->SetItemIndex(7);  // out of range: nothing selected
  EXPECT_EQ(strip->ItemIndex(), -1);
  EXPECT_EQ(changes.count(), 3);
}

TEST_F(Strip, ScrollsToShowTheSelectionAndByTheWheel) {
  strip->SetItemIndex(3);
  // Item 3 ends at 440, so the 300 pixel view must start at 140 to show it whole.
  EXPECT_DOUBLE_EQ(strip->ScrollOffset(), 4 * 110 - 300);
  // 299 + 140 = 439, the last pixel of item 3.
  EXPECT_EQ(strip->ItemAt(QPointF(299, 50)), 3);
  Wheel(view.viewport(), QPoint(150, 50), 1);
  // One step moves by one item width: 140 - 110 = 30. The next would reach -80 and is held at 0.
  EXPECT_DOUBLE_EQ(strip->ScrollOffset(), 30);
  Wheel(view.viewport(), QPoint(150, 50), 1);
  EXPECT_DOUBLE_EQ(strip->ScrollOffset(), 0);  // stops at the first item
  strip->SetItemIndex(0);
  EXPECT_EQ(strip->ItemAt(QPointF(10, 50)), 0);
}

TEST(FramedScrollBox, ScrollsItsContentWithinItsExtent) {
  TdxScene view;
  view.SetFillColor(Qt::black);
  // Without antialiasing, edges do not blend into neighbouring pixels, which matters to the check
  // for pure black at the end.
  view.setRenderHints({});
  view.resize(300, 202);
  view.show();
  auto* box = new TvxFramedScrollBox(view.Root());
  box->SetAlign(TvxAlign::Client);
  auto* grid = new TvxLayout(box->Content());
  grid->SetBounds(30, 30, 240, 480);
  auto* cell = new TvxButton(grid);
  cell->SetBounds(20, 400, 100, 60);  // below the visible part at first
  QSignalSpy clicks(cell, &TvxControl::Clicked);

  // The extent runs from the content's origin to the grid's far corner: 30 + 240 by 30 + 480.
  EXPECT_EQ(box->ContentSize(), QSizeF(270, 510));
  // The cell starts at 30 + 400 = 430 in the content, far below this point, so the click must miss
  // it.
  scenetest::Click(view.viewport(), QPoint(100, 180));
  EXPECT_EQ(clicks.count(), 0);

  Wheel(view.viewport(), QPoint(150, 100), -5);  // down by five steps
  // Five steps of 60 pixels each.
  EXPECT_EQ(box->ScrollPosition(), QPointF(0, 300));
  // The cell's top, 430 in the content, now shows at 130, plus one pixel for the frame; 20 more
  // lands inside its height of 60.
  scenetest::Click(view.viewport(), QPoint(100, 1 + 430 - 300 + 20));
  EXPECT_EQ(clicks.count(), 1);

  box->ScrollTo(QPointF(50, 1000));  // clamped to the content
  // The box is 202 high with a one pixel frame above and below, leaving 200 visible, so the
  // furthest position is 310. The content is narrower than the box, so the 50 across becomes 0.
  EXPECT_EQ(box->ScrollPosition(), QPointF(0, 510 - 200));
  // Content outside the box is clipped: nothing is drawn below it.
  view.resize(300, 260);
  box->SetAlign(TvxAlign::None);
  // The box keeps its old size while the view grows by 58 rows, which leaves an area below it
  // where stray content would show.
  box->SetBounds(0, 0, 300, 202);
  const QImage image = view.grab().toImage();
  EXPECT_TRUE(scenetest::PixelsOtherThan(image.copy(0, 203, 300, 57), Qt::black).isEmpty());
}

// A repaint of part of the box (a cell inside it changed) draws there what
// painting the whole box draws: the frame and the scroll bar where the part
// reaches them, nothing where it does not.
TEST(FramedScrollBox, APartRepaintedMatchesTheWholeBoxPainted) {
  TvxFramedScrollBox box;
  box.SetSize(300, 200);
  auto* content = new TvxLayout(box.Content());
  // 900 high in a box of 200, so there is something to scroll and a bar to draw.
  content->SetBounds(0, 0, 280, 900);
  box.ScrollTo({0, 150});
  // Paints onto a clear canvas with the clip and the exposed rectangle both set to the part, as in
  // a partial repaint. The clip confines what is drawn, while the exposed rectangle is what the
  // box may use to skip work; skipping too much shows up as missing pixels.
  const auto paint = [&](const QRect& part) {
    QImage canvas(300, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setClipRect(part);
    QStyleOptionGraphicsItem option;
    option.exposedRect = part;
    box.paint(&painter, &option, nullptr);
    painter.end();
    return canvas.copy(part);
  };
  const QRect whole(0, 0, 300, 200);
  const QImage full = paint(whole);
  // Without a visible bar in the right 20 columns, the parts that cover it would match without
  // testing it.
  ASSERT_FALSE(scenetest::PixelsOtherThan(full.copy(280, 0, 20, 200), Qt::transparent).isEmpty())
      << "no scroll bar to check";

  const struct {
    const char* name;
    QRect part;
  } parts[] = {
      {"inside the content", {40, 40, 60, 60}},
      {"over the scroll bar and the frame", {240, 20, 60, 90}},
      {"over the scroll bar, short of the frame", {285, 20, 12, 90}},
      {"over the top left corner", {0, 0, 30, 30}},
      {"along the bottom edge", {50, 190, 100, 10}},
  };
  for (const auto& [name, part] : parts) {
    SCOPED_TRACE(name);
    // Compares exact pixels, transparent ones included, so extra drawing fails as well as missing
    // drawing.
    EXPECT_EQ(paint(part), full.copy(part));
  }
}

TEST(ImageViewer, FitsThePictureAndReportsTheMouse) {
  TdxScene view;
  view.resize(400, 300);
  view.show();
  auto* viewer = new TvxImageViewer(view.Root());
  viewer->SetAlign(TvxAlign::Client);
  QImage picture(800, 200, QImage::Format_RGB32);
  picture.fill(Qt::red);
  viewer->SetBitmap(picture);
  // The scale is the smaller of 400/800 and 300/200, so 0.5: the picture becomes 400 by 100 and is
  // centred with (300 - 100) / 2 = 100 above it.
  EXPECT_EQ(viewer->PictureRect(), QRectF(0, 100, 400, 100));
  EXPECT_EQ(viewer->Bitmap().size(), QSize(800, 200));  // kept as loaded

  QSignalSpy clicks(viewer, &TvxControl::Clicked);
  QSignalSpy doubles(viewer, &TvxControl::DoubleClicked);
  QSignalSpy downs(viewer, &TvxControl::MouseDown);
  QSignalSpy moves(viewer, &TvxControl::MouseMoved);
  scenetest::SendMouse(view.viewport(), QEvent::MouseButtonPress, QPoint(50, 60), Qt::RightButton,
                       Qt::RightButton);
  scenetest::SendMouse(view.viewport(), QEvent::MouseButtonRelease, QPoint(50, 60),
                       Qt::RightButton);
  ASSERT_EQ(downs.count(), 1);
  EXPECT_EQ(downs.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
  // The point lies above the picture, which starts at y 100: the whole control reports the mouse,
  // in its own coordinates.
  EXPECT_EQ(downs.at(0).at(1).toPointF(), QPointF(50, 60));
  EXPECT_EQ(clicks.count(), 0);  // only the left button clicks
  scenetest::Click(view.viewport(), QPoint(10, 10));
  EXPECT_EQ(clicks.count(), 1);
  scenetest::SendMouse(view.viewport(), QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton,
                       Qt::LeftButton);
  scenetest::SendMouse(view.viewport(), QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton);
  EXPECT_EQ(doubles.count(), 1);
  EXPECT_EQ(clicks.count(), 1);  // the double click is no further click
  scenetest::SendMouse(view.viewport(), QEvent::MouseMove, QPoint(120, 250));
  // More than one move may be reported, so only the last position is compared.
  ASSERT_GE(moves.count(), 1);
  EXPECT_EQ(moves.last().at(0).toPointF(), QPointF(120, 250));
}

TEST(ImageViewer, LoadsAPictureFileAtItsFullSize) {
  testsupport::TempFolder folder;
  TvxImageViewer viewer;
  viewer.SetSize(400, 300);
  EXPECT_TRUE(
      viewer.LoadFromFile(scenetest::SavePicture(folder / "big.png", Qt::red, {2000, 1500})));
  EXPECT_EQ(viewer.Bitmap().size(), QSize(2000, 1500));
  // Both sides scale by 0.2, so the picture fills the control with no margin.
  EXPECT_EQ(viewer.PictureRect(), QRectF(0, 0, 400, 300));
  // A file that cannot be read leaves the picture as it was.
  std::ofstream(folder / "broken.jpg") << "not a picture";
  // One file exists but holds no picture, the other does not exist; both must fail without
  // clearing what is shown.
  for (const char* unreadable : {"broken.jpg", "missing.png"}) {
    SCOPED_TRACE(unreadable);
    EXPECT_FALSE(viewer.LoadFromFile(QString::fromStdString(folder / unreadable)));
    EXPECT_EQ(viewer.Bitmap().size(), QSize(2000, 1500));
  }
}

TEST(MessagePopup, OpensCentredOnThePointInsideItsParent) {
  TdxScene view;
  view.resize(400, 300);
  view.show();
  auto* popup = new TvxMessagePopup(view.Root());
  popup->SetSize(123, 79);
  EXPECT_FALSE(popup->IsOpen());
  popup->Popup(QPointF(200, 150));
  EXPECT_TRUE(popup->IsOpen());
  // Half of 123 by 79 is taken off the point, which puts the corner at 138.5, 110.5.
  EXPECT_EQ(QPointF(popup->X(), popup->Y()), QPointF(200 - 61.5, 150 - 39.5));
  popup->Popup(QPointF(395, 5));
  // Centring would give 333.5 and -34.5. The popup is pushed back inside the parent, to 400 - 123
  // = 277 across and 0 down. Calling Popup on an open popup moves it.
  EXPECT_EQ(QPointF(popup->X(), popup->Y()), QPointF(400 - 123, 0));

  auto* saveAs = new TvxButton(popup);
  saveAs->SetBounds(19, 6, 80, 22);
  QSignalSpy clicks(saveAs, &TvxControl::Clicked);
  // The popup's left edge is at 277, so this is 30, 15 within it, inside the button that spans 19
  // to 99 and 6 to 28.
  scenetest::Click(view.viewport(), QPoint(400 - 123 + 30, 15));
  EXPECT_EQ(clicks.count(), 1);
  popup->ClosePopup();
  EXPECT_FALSE(popup->IsOpen());
}

TEST(ScrollArrows, ReportTheMouseComingAndGoing) {
  TdxScene view;
  view.resize(400, 300);
  view.show();
  auto* left = new TvxScrollArrowLeft(view.Root());
  left->SetBounds(0, 0, 40, 300);
  auto* right = new TvxScrollArrowRight(view.Root());
  right->SetBounds(360, 0, 40, 300);
  QSignalSpy entered(left, &TvxControl::MouseEntered);
  QSignalSpy leftGone(left, &TvxControl::MouseLeft);
  QSignalSpy rightClicks(right, &TvxControl::Clicked);
  scenetest::SendMouse(view.viewport(), QEvent::MouseMove, QPoint(20, 100));
  // Between the two arrows, so the mouse leaves the left one without entering the right one.
  scenetest::SendMouse(view.viewport(), QEvent::MouseMove, QPoint(200, 100));
  EXPECT_EQ(entered.count(), 1);
  EXPECT_EQ(leftGone.count(), 1);
  // Invisible (opacity 0) arrows still take clicks.
  right->SetOpacity(0);
  scenetest::Click(view.viewport(), QPoint(380, 100));
  EXPECT_EQ(rightClicks.count(), 1);
}

TEST(AniIndicator, TurnsOnlyWhileEnabled) {
  TvxAniIndicator spinner;
  EXPECT_FALSE(spinner.Enabled());
  spinner.SetEnabled(true);
  const int start = spinner.Phase();
  // The starting phase is read first, and the wait ends as soon as the phase differs from it.
  EXPECT_TRUE(scenetest::WaitFor([&] { return spinner.Phase() != start; }));
  spinner.SetEnabled(false);
  const int stopped = spinner.Phase();
  // Gives a tick that was already pending the chance to run; even that must not turn the stopped
  // indicator.
  QApplication::processEvents();
  EXPECT_EQ(spinner.Phase(), stopped);
}

TEST(TextBox, HoldsItsTextReadOnly) {
  TvxTextBox box;
  box.SetSize(208, 22);
  box.SetText("feedback@tessivar.invalid");
  EXPECT_EQ(box.Text(), "feedback@tessivar.invalid");
}

TEST(FlashPlayer, AMovieThatCannotBePlayedLeavesTheEmptyPlayer) {
  testsupport::TempFolder folder;
  const testsupport::ContentServer server(folder.Path() / "site");
  server.AddFile("movie.swf", "not a movie");
  TdxScene view;
  view.resize(400, 300);
  view.show();
  auto* player = new TvxFlashPlayer(view.Root());
  player->SetAlign(TvxAlign::Client);
  player->SetPadding(QMarginsF(10, 10, 10, 10));
  // The padding takes 10 from each side of the 400 by 300 view.
  EXPECT_EQ(QRectF(player->X(), player->Y(), player->Width(), player->Height()),
            QRectF(10, 10, 380, 280));

  player->SetEnabled(false);
  player->SetMovie(QUrl());
  player->Play();
  // Disabled and without an address, the player ignores Play.
  EXPECT_FALSE(player->IsPlaying());

  player->SetEnabled(true);
  player->SetMovie(QUrl(QString::fromStdString(server.Url("movie.swf"))));
  player->Rewind();
  player->Play();
  // The failure is reported only after the movie has been fetched and tried, hence the wait. Both
  // conditions must hold at once: an error is noted and the player no longer counts as playing.
  EXPECT_TRUE(scenetest::WaitFor([&] { return player->HasError() && !player->IsPlaying(); }));
}

}  // namespace

}  // namespace tessivar
