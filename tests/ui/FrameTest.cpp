#include <QApplication>
#include <QGraphicsView>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "MainFormTestSupport.h"
#include "platform/IniFile.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxButton.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxPath.h"
#include "scene/TvxSizeGrip.h"
#include "scene/TvxText.h"
#include "ui/TitleIcons.h"

namespace tessivar {

namespace {

using uitest::MainFormTest;
using uitest::RunIdles;
using uitest::RunLoopUntil;

// A shown window whose start-up has run.
class FrameTest : public MainFormTest {
 protected:
  void SetUp() override {
    CurrentMainFormSystem().startWindowMove = [this](QWindow&) {
      ++moves;
      return true;
    };
    window = MakeWindow();
    window->show();
    ASSERT_TRUE(RunIdles());
  }

  QWidget* Viewport() const { return Probe(*window).Design().dxSceneMain->viewport(); }

  void DoubleClickTopPanelWhereNoControlIs() {
    // The point must stay on the top panel and clear of its controls; the width is read on each
    // call, so it is the middle of a maximised window too.
    const QPoint at(window->width() / 2, 60);
    using scenetest::SendMouse;
    // Qt reports a double click as press, release, double click, release: the second press is
    // replaced by the double click event. A release carries no held buttons.
    SendMouse(Viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(Viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
    SendMouse(Viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(Viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
  }

  std::unique_ptr<TFormMain> window;
  // Moves of the window handed to the window system.
  int moves = 0;
};

// The maximise button wears the restore face while the window is
// maximised, and the size grip is away while the window fills the screen.
void ExpectFrameFor(TFormMain& window, bool maximised, bool filling) {
  const QPainterPath face = Probe(window).Design().Path1->Path();
  EXPECT_EQ(face, maximised ? RestoreIcon() : MaximiseIcon());
  EXPECT_NE(face, maximised ? MaximiseIcon() : RestoreIcon());
  EXPECT_EQ(Probe(window).Design().SizeGrip1->isVisible(), !filling);
}

TEST_F(FrameTest, MaximiseButtonTogglesTheStateItsHintAndItsFace) {
  ExpectFrameFor(*window, false, false);
  Probe(*window).ClickCentre(*Probe(*window).Design().BtnMaxMin);
  EXPECT_TRUE(window->isMaximized());
  EXPECT_EQ(Probe(*window).Design().BtnMaxMin->Hint(), "还原");
  EXPECT_TRUE(Probe(*window).LayoutDirty());
  ExpectFrameFor(*window, true, true);
  // The next idle lays the viewer out again.
  EXPECT_TRUE(RunLoopUntil([&] { return !Probe(*window).LayoutDirty(); }));

  ASSERT_TRUE(
      RunLoopUntil([&] { return window->size() == window->screen()->availableGeometry().size(); }));
  Probe(*window).ClickCentre(*Probe(*window).Design().BtnMaxMin);
  EXPECT_FALSE(window->isMaximized());
  EXPECT_EQ(Probe(*window).Design().BtnMaxMin->Hint(), "最大化");
  EXPECT_FALSE(Probe(*window).LayoutDirty());
  ExpectFrameFor(*window, false, false);
}

TEST_F(FrameTest, FullScreenAndAMaximisedStartHideTheSizeGripToo) {
  QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_F11);
  ASSERT_TRUE(window->isFullScreen());
  ExpectFrameFor(*window, false, true);
  QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_F11);
  ExpectFrameFor(*window, false, false);

  WriteSettings("[WIN]\nstate=1\n");
  SetUp();
  ASSERT_TRUE(window->isMaximized());
  ExpectFrameFor(*window, true, true);
}

TEST_F(FrameTest, DoubleClickOnTheTopPanelTogglesMaximise) {
  DoubleClickTopPanelWhereNoControlIs();
  EXPECT_TRUE(window->isMaximized());
  DoubleClickTopPanelWhereNoControlIs();
  EXPECT_FALSE(window->isMaximized());
  // Only each first press moved the window.
  EXPECT_EQ(moves, 2);
}

// A press on the top panel hands moving the window to the window system at
// once. A second press soon after and close by is a double click, told apart
// by the window itself: once the window system has the pointer, the toolkit
// sees two single presses, with no release between them.
TEST_F(FrameTest, APressOnTheTopPanelMovesTheWindowTwoInQuickSuccessionMaximise) {
  using scenetest::SendMouse;
  std::uint32_t now = 1000;
  CurrentMainFormSystem().tickCount = [&] { return now; };
  const QPoint at(window->width() / 2, 60);
  const int interval = QApplication::doubleClickInterval();
  const int drag = QApplication::startDragDistance();
  const struct {
    const char* what;
    Qt::MouseButton button;
    int after;  // ms from the first press to the second
    QPoint offset;
    bool maximises;
    int moves;
  } cases[] = {
      {"soon after and close by", Qt::LeftButton, interval, {drag - 1, 0}, true, 1},
      {"too late", Qt::LeftButton, interval + 1, {}, false, 2},
      {"too far", Qt::LeftButton, 10, {drag, 0}, false, 2},
      {"with the right button", Qt::RightButton, 10, {}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    moves = 0;
    now += 10 * interval;
    SendMouse(Viewport(), QEvent::MouseButtonPress, at, c.button, c.button);
    now += c.after;
    SendMouse(Viewport(), QEvent::MouseButtonPress, at + c.offset, c.button, c.button);
    SendMouse(Viewport(), QEvent::MouseButtonRelease, at + c.offset, c.button);
    EXPECT_EQ(window->isMaximized(), c.maximises);
    EXPECT_EQ(moves, c.moves);
    if (window->isMaximized()) Probe(*window).BtnMaxMinClick();
  }
  CurrentMainFormSystem().tickCount = savedSystem.tickCount;
}

// Showing the first picture lays the scene out again without touching the
// window's size: a start with a saved size shows exactly that size.
TEST_F(FrameTest, AStartWithASavedSizeAndAFirstPictureTakesExactlyThatSize) {
  scenetest::SavePicture(folder / "first.png", Qt::darkCyan, {640, 480});
  WriteSettings(
      "[WIN]\nwidth=1200\nheight=700\nstate=0\n[FIRST_PIC]\nFILE=first.png\ntext=hello\n");
  window = MakeWindow();
  uitest::SizeRecorder sizes(window.get());
  window->show();
  ASSERT_TRUE(RunIdles());
  ASSERT_TRUE(RunLoopUntil(
      [&] { return Probe(*window).Viewer().Controls().ImageText->Text() == "hello"; }));
  ASSERT_TRUE(RunIdles());
  EXPECT_EQ(window->size(), QSize(1200, 700));
  ASSERT_FALSE(sizes.Seen().empty());
  EXPECT_EQ(sizes.Seen().back(), QSize(1200, 700));
  for (const QSize size : sizes.Seen())
    EXPECT_TRUE(size == QSize(1188, 658) || size == QSize(1200, 700))
        << size.width() << " x " << size.height();
  // The viewer is laid out for the window all the same.
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Width(), 1200);
}

TEST_F(FrameTest, MinimisedWindowIgnoresTheMaximiseButton) {
  Probe(*window).BtnMinClick();
  ASSERT_TRUE(window->isMinimized());
  Probe(*window).BtnMaxMinClick();
  EXPECT_TRUE(window->isMinimized());
  EXPECT_FALSE(window->isMaximized());
}

TEST_F(FrameTest, ExitWritesTheGeometryAndClosesTheWindow) {
  struct Case {
    bool maximise;
    int state;
  };
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.state);
    SetUp();
    if (c.maximise) {
      Probe(*window).BtnMaxMinClick();
      ASSERT_TRUE(RunLoopUntil(
          [&] { return window->size() == window->screen()->availableGeometry().size(); }));
    }
    const QSize size = window->size();
    uitest::CloseCounter closes(window.get());
    Probe(*window).Design().AniIndicator1->SetEnabled(true);
    Probe(*window).BtnExitClick();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(Probe(*window).Design().AniIndicator1->Enabled());
    ASSERT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
    platform::IniFile settings(folder / "korrin.xn");
    EXPECT_EQ(settings.ReadInteger("WIN", "width", 0), size.width());
    EXPECT_EQ(settings.ReadInteger("WIN", "height", 0), size.height());
    EXPECT_EQ(settings.ReadInteger("WIN", "state", -1), c.state);
  }
}

TEST_F(FrameTest, SettingsThatCannotBeWrittenStillLetTheWindowClose) {
  // A folder where the settings file should be: every write to it fails.
  std::filesystem::create_directory(folder / "korrin.xn");
  uitest::CloseCounter closes(window.get());
  Probe(*window).BtnExitClick();
  EXPECT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "korrin.xn"));
}

TEST_F(FrameTest, ExitLogsOutOnlyWhenAMessageClientRuns) {
  int logouts = 0;
  window->workers.logout = [&] { ++logouts; };
  Probe(*window).BtnExitClick();
  EXPECT_EQ(logouts, 0);

  SetUp();
  Probe(*window).SetMessageClient(SilentMessageClient(*window));
  window->workers.logout = [&] { ++logouts; };
  Probe(*window).BtnExitClick();
  EXPECT_EQ(logouts, 1);
}

// Each step of leaving is guarded on its own: whatever fails, the window
// still closes at the next idle.
TEST_F(FrameTest, AFailingStepOfLeavingStillClosesTheWindow) {
  const struct {
    const char* what;
    std::function<void(TFormMain&)> spoil;
  } cases[] = {
      {"a logout that throws an error",
       [](TFormMain& w) { w.workers.logout = [] { throw std::runtime_error("socket gone"); }; }},
      {"a logout that throws something else",
       [](TFormMain& w) { w.workers.logout = [] { throw 7; }; }},
      {"a clock that fails",
       [](TFormMain&) {
         CurrentMainFormSystem().tickCount = []() -> std::uint32_t { throw std::bad_alloc(); };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Probe(*window).SetMessageClient(SilentMessageClient(*window));
    const MainFormSystem unspoiled = CurrentMainFormSystem();
    c.spoil(*window);
    uitest::CloseCounter closes(window.get());
    EXPECT_NO_THROW(Probe(*window).BtnExitClick());
    CurrentMainFormSystem() = unspoiled;
    EXPECT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
  }
}

TEST_F(FrameTest, LogoAndDotsButtonShowTheAboutBox) {
  int shown = 0;
  window->showAbout = [&] { ++shown; };
  Probe(*window).ClickCentre(*Probe(*window).Design().TextLogo);
  EXPECT_EQ(shown, 1);
  Probe(*window).ClickCentre(*Probe(*window).Design().Button4);
  EXPECT_EQ(shown, 2);
}

}  // namespace

}  // namespace tessivar
