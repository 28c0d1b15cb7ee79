/*
 * Drives a whole main window with key presses and mouse events sent to its scene view, then checks
 * the strip's selection, the window state, which controls show and the position text. The
 * fixture's helpers reach the window's controls through a probe taken afresh at each call, and
 * turn points of the viewer into view pixels before sending a click. The tests mostly add
 * pictures, select one, press keys and read the result straight away. They run the event loop only
 * where the outcome comes later, as with window activation and the full-screen layout.
 */
#include <QApplication>
#include <QStyleHints>
#include <QTest>

#include <algorithm>
#include <vector>

#include "MainFormTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

using uitest::RunLoopUntil;

class ViewerKeysTest : public uitest::ViewerWindowTest {
 protected:
  // The double-click time belongs to the whole application, so a changed value would leak into
  // later tests. Restoring it in the destructor also covers a test that an ASSERT ends early.
  ~ViewerKeysTest() override {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedDoubleClickInterval);
  }

  // Keys go to the view, which has the focus in the window.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(Probe(*window).Design().dxSceneMain, key, modifiers);
  }

  // `at` is in the viewer's own coordinates. The events go to the viewport, because that is the
  // widget through which a graphics view receives its mouse input.
  void RightClickViewer(QPointF at) const {
    QWidget* viewport = Probe(*window).Design().dxSceneMain->viewport();
    const QPoint inView = Probe(*window).InView(Viewer(), at);
    scenetest::SendMouse(viewport, QEvent::MouseButtonPress, inView, Qt::RightButton,
                         Qt::RightButton);
    scenetest::SendMouse(viewport, QEvent::MouseButtonRelease, inView, Qt::RightButton);
  }

  // A real double-click in the middle of the viewer. The click before it
  // waits far longer than the test, so only the double-click can end it.
  void DoubleClickViewer() const {
    // The click waits this time less 300 ms, so 60300 gives a full minute.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60300);
    QWidget* viewport = Probe(*window).Design().dxSceneMain->viewport();
    const QPoint at = Probe(*window).CentreInView(Viewer());
    // Queued before the click, because the click runs the event loop while it waits and the timer
    // has to fire inside that wait. Queued afterwards, it would come only when the minute was
    // over. The captures are copies, so they do not depend on this function's locals.
    QTimer::singleShot(0, [=] {
      scenetest::SendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton,
                           Qt::LeftButton);
      scenetest::SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    });
    Probe(*window).ClickCentre(Viewer());
  }

  TvxImageViewer& Viewer() const { return *Probe(*window).Viewer().Controls().ImageViewer1; }

  bool InFullScreen() const { return window->isFullScreen(); }

  // Read while the fixture is built, so it holds the value from before the test body changes it.
  int savedDoubleClickInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
};

TEST_F(ViewerKeysTest, AnEmptyStripOrTheGridLeavesTheSelectionAlone) {
  for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Space}) {
    SCOPED_TRACE(QTest::toString(key));
    Press(key);
    EXPECT_EQ(Strip().ItemIndex(), -1);
    EXPECT_FALSE(Probe(*window).Viewer().SlideshowRunning());
  }
  AddPictures(3);
  // The middle one of three: Left or Home would move the selection to 0, Right or End to 2, so an
  // index still at 1 shows that the key was ignored.
  Strip().SetItemIndex(1);
  Probe(*window).ShowPreviewGrid();
  for (const Qt::Key key :
       {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_Space, Qt::Key_Escape}) {
    SCOPED_TRACE(QTest::toString(key));
    Press(key);
    EXPECT_EQ(Strip().ItemIndex(), 1);
    EXPECT_FALSE(Probe(*window).Viewer().SlideshowRunning());
    EXPECT_FALSE(Viewer().isVisible());
  }
}

TEST_F(ViewerKeysTest, TheWindowWithTheFocusHandsItsKeysToTheView) {
  AddPictures(2);
  window->activateWindow();
  // Activation is asynchronous, and the application has no focus widget until one of its windows
  // is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_EQ(QApplication::focusWidget(), Probe(*window).Design().dxSceneMain);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  EXPECT_EQ(Strip().ItemIndex(), 1);
}

TEST_F(ViewerKeysTest, EscapeLeavesFullScreenFirstAndThenTheViewer) {
  AddPictures(2);
  Strip().SetItemIndex(1);
  // No block grid to go back to yet: Escape keeps the viewer.
  Press(Qt::Key_Escape);
  EXPECT_TRUE(Viewer().isVisible());

  // With this button showing, Escape has a grid to go back to. The same key must now first end
  // full screen and only at the next press leave the viewer.
  Probe(*window).Design().BtnReturn->SetVisible(true);
  Press(Qt::Key_F11);
  ASSERT_TRUE(InFullScreen());
  Press(Qt::Key_Escape);
  EXPECT_FALSE(InFullScreen());
  EXPECT_TRUE(Viewer().isVisible());
  Press(Qt::Key_Escape);
  EXPECT_FALSE(Viewer().isVisible());
  EXPECT_TRUE(Probe(*window).Design().PreviewScrollBox->isVisible());
  EXPECT_FALSE(Probe(*window).Design().BtnReturn->Visible());
}

TEST_F(ViewerKeysTest, AnOpenPopupTakesEscapeBeforeFullScreen) {
  AddPictures(1);
  Strip().SetItemIndex(0);
  Press(Qt::Key_F11);
  RightClickViewer({300, 200});
  // Without an open popup the first Escape would end full screen, and the order would go untested.
  ASSERT_TRUE(Probe(*window).Viewer().Controls().PopMsgMenu->IsOpen());
  Press(Qt::Key_Escape);
  EXPECT_FALSE(Probe(*window).Viewer().Controls().PopMsgMenu->IsOpen());
  EXPECT_TRUE(InFullScreen());
  Press(Qt::Key_Escape);
  EXPECT_FALSE(InFullScreen());
}

TEST_F(ViewerKeysTest, FullScreenGoesBackToTheStateBeforeIt) {
  struct Case {
    const char* before;
    std::function<void()> enter;
    std::function<bool()> back;
  };
  const Case cases[] = {
      {"normal", [&] { window->showNormal(); },
       [&] { return !window->isMaximized() && !InFullScreen(); }},
      {"maximised", [&] { window->showMaximized(); }, [&] { return window->isMaximized(); }},
  };
  // The cases share one window, so each sets its own starting state instead of relying on what the
  // one before left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    c.enter();
    Press(Qt::Key_F11);
    EXPECT_TRUE(InFullScreen());
    EXPECT_TRUE(Probe(*window).LayoutDirty());
    Press(Qt::Key_F11);
    EXPECT_TRUE(c.back());
  }
  // F11 works wherever the window is.
  Probe(*window).ShowPreviewGrid();
  // The grid ignores the movement keys, Space and Escape, but not F11.
  Press(Qt::Key_F11);
  EXPECT_TRUE(InFullScreen());
}

// From the viewer, full screen is the picture alone on black; the strip and
// the bars come back at the bottom edge and go again over the picture.
TEST_F(ViewerKeysTest, FullScreenShowsThePictureAloneUntilThePointerReachesTheBottomEdge) {
  AddPictures(2);
  Strip().SetItemIndex(0);
  const TFormMainProbe probe = Probe(*window);
  const QColor fill = probe.Design().dxSceneMain->FillColor();
  const std::vector<TdxGUIObjectLayer*> chrome{
      probe.Design().GUIObjectLayerTop, probe.Design().GUIObjectLayerBottom,
      probe.Design().GUIObjectGuide, probe.Design().GUIObjectThumbnail};
  // Counts the visible layers, so a result between 0 and 4 reveals that only some of them were
  // switched.
  const auto chromeShown = [&] {
    return std::ranges::count_if(chrome,
                                 [](const TdxGUIObjectLayer* layer) { return layer->Visible(); });
  };
  Press(Qt::Key_F11);
  ASSERT_TRUE(InFullScreen());
  EXPECT_EQ(chromeShown(), 0);
  EXPECT_EQ(probe.Design().dxSceneMain->FillColor(), QColor(Qt::black));
  // The viewer reaches its full-screen size only after events have run. The pointer positions
  // below are worked out from its width and height, so they need the final size.
  ASSERT_TRUE(uitest::RunLoopUntil([&] {
    return Viewer().mapRectToScene(Viewer().boundingRect()) ==
           probe.Design().dxSceneMain->sceneRect();
  }));
  Press(Qt::Key_Right);
  EXPECT_EQ(Strip().ItemIndex(), 1);

  Probe(*window).Viewer().ImageViewer1MouseMove({Viewer().Width() / 2, Viewer().Height() / 2});
  EXPECT_EQ(chromeShown(), 0);
  // The last row of the viewer: at a height of 1080 this is y = 1079.
  Probe(*window).Viewer().ImageViewer1MouseMove({Viewer().Width() / 2, Viewer().Height() - 1});
  EXPECT_EQ(chromeShown(), 4);
  Probe(*window).Viewer().ImageViewer1MouseMove({Viewer().Width() / 2, Viewer().Height() / 2});
  EXPECT_EQ(chromeShown(), 0);

  Press(Qt::Key_Escape);
  EXPECT_FALSE(InFullScreen());
  EXPECT_EQ(chromeShown(), 4);
  EXPECT_EQ(probe.Design().dxSceneMain->FillColor(), fill);
  EXPECT_EQ(Strip().ItemIndex(), 1);

  // The grid in full screen keeps its bars.
  Probe(*window).ShowPreviewGrid();
  Press(Qt::Key_F11);
  EXPECT_TRUE(probe.Design().GUIObjectLayerTop->Visible());
  // A pointer move hides the bars only when the picture is what fills the screen, so here they
  // must stay.
  Probe(*window).Viewer().ImageViewer1MouseMove({0, 0});
  EXPECT_TRUE(probe.Design().GUIObjectLayerTop->Visible());
}

TEST_F(ViewerKeysTest, ADoubleClickOnThePictureTogglesFullScreenWithoutAdvancing) {
  AddPictures(2);
  Strip().SetItemIndex(0);
  DoubleClickViewer();
  EXPECT_TRUE(InFullScreen());
  // Had the first click also counted as a single one, the selection would have advanced to 1.
  EXPECT_EQ(Strip().ItemIndex(), 0);
  DoubleClickViewer();
  EXPECT_FALSE(InFullScreen());
  EXPECT_EQ(Strip().ItemIndex(), 0);
}

TEST_F(ViewerKeysTest, ThePositionFollowsTheSelectionAndTheCount) {
  const TvxText& position = *Probe(*window).Viewer().Controls().TextPosition;
  AddPictures(3);
  EXPECT_FALSE(position.Visible());  // nothing selected yet
  Press(Qt::Key_Right);
  EXPECT_TRUE(position.isVisible());
  EXPECT_EQ(position.Text(), "1 / 3");
  // Pictures still arriving.
  AddPictures(37);
  // The selection stays at index 0 while the count grows from 3 to 40, so the text must be renewed
  // by arriving pictures too, not just by a new selection.
  EXPECT_EQ(position.Text(), "1 / 40");
  Press(Qt::Key_End);
  EXPECT_EQ(position.Text(), "40 / 40");
  EXPECT_EQ(position.Width(), position.TextWidth() + 10);
  // Beside the guide text, in its row.
  const QRectF guide = Probe(*window).Design().TextGuid->mapRectToScene(
      Probe(*window).Design().TextGuid->boundingRect());
  // Both rectangles are mapped to the scene, since each control's own coordinates start at its own
  // corner and could not be compared.
  const QRectF shown = position.mapRectToScene(position.boundingRect());
  EXPECT_GT(shown.left(), guide.right());
  EXPECT_EQ(shown.top(), guide.top());

  Probe(*window).ShowPreviewGrid();
  EXPECT_FALSE(position.Visible());
  Probe(*window).ShowViewer();
  EXPECT_EQ(position.Text(), "40 / 40");
  EXPECT_TRUE(position.Visible());
  // Emptied for the next category: gone at once.
  window->ContentPort().ClearPictures();
  // Checked without running the event loop, so the text has to be hidden within the call that
  // clears the pictures.
  EXPECT_FALSE(position.Visible());
}

}  // namespace

}  // namespace tessivar
