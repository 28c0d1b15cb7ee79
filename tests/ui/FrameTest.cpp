/*
 * Drives the main window's frame: maximise, minimise, exit, and the controls that open the about
 * box. Each test begins with a shown window whose first idles have run, then either clicks through
 * the scene or calls a button handler directly. Effects that arrive later, such as the new layout
 * or the close after an exit, are awaited with RunLoopUntil, and the rest is checked right after
 * the call. Tests that need a fresh window call SetUp again, which replaces the one the fixture
 * holds.
 */
#include <QGraphicsView>
#include <QScreen>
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
#include "scene/TvxText.h"

namespace tessivar {

namespace {

using uitest::MainFormTest;
using uitest::RunIdles;
using uitest::RunLoopUntil;

// A shown window whose start-up has run.
class FrameTest : public MainFormTest {
 protected:
  void SetUp() override {
    window = MakeWindow();
    window->show();
    ASSERT_TRUE(RunIdles());
  }

  QWidget* Viewport() const { return Probe(*window).dxSceneMain()->viewport(); }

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
};

TEST_F(FrameTest, MaximiseButtonTogglesTheStateAndItsHint) {
  Probe(*window).ClickCentre(*Probe(*window).BtnMaxMin());
  EXPECT_TRUE(window->isMaximized());
  EXPECT_EQ(Probe(*window).BtnMaxMin()->Hint(), "还原");
  EXPECT_TRUE(Probe(*window).LayoutDirty());
  // The next idle lays the viewer out again.
  EXPECT_TRUE(RunLoopUntil([&] { return !Probe(*window).LayoutDirty(); }));

  // The maximised state is set at once, but the size follows through the event loop. The second
  // click waits until the window has its final size.
  ASSERT_TRUE(
      RunLoopUntil([&] { return window->size() == window->screen()->availableGeometry().size(); }));
  Probe(*window).ClickCentre(*Probe(*window).BtnMaxMin());
  EXPECT_FALSE(window->isMaximized());
  EXPECT_EQ(Probe(*window).BtnMaxMin()->Hint(), "最大化");
  // Restoring, unlike maximising, leaves no layout pending when the click returns.
  EXPECT_FALSE(Probe(*window).LayoutDirty());
}

TEST_F(FrameTest, DoubleClickOnTheTopPanelTogglesMaximise) {
  DoubleClickTopPanelWhereNoControlIs();
  EXPECT_TRUE(window->isMaximized());
  DoubleClickTopPanelWhereNoControlIs();
  EXPECT_FALSE(window->isMaximized());
}

TEST_F(FrameTest, MinimisedWindowIgnoresTheMaximiseButton) {
  window->BtnMinClick();
  ASSERT_TRUE(window->isMinimized());
  window->BtnMaxMinClick();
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
      window->BtnMaxMinClick();
      ASSERT_TRUE(RunLoopUntil(
          [&] { return window->size() == window->screen()->availableGeometry().size(); }));
    }
    // Taken before the exit, so in the maximised case the width and height expected in the
    // settings are those of the maximised window.
    const QSize size = window->size();
    uitest::CloseCounter closes(window.get());
    // Switched on first, so that finding it off afterwards proves that the exit stopped it.
    Probe(*window).AniIndicator1()->SetEnabled(true);
    window->BtnExitClick();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(Probe(*window).AniIndicator1()->Enabled());
    ASSERT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
    platform::IniFile settings(folder / "korrin.xn");
    EXPECT_EQ(settings.ReadInteger("WIN", "width", 0), size.width());
    EXPECT_EQ(settings.ReadInteger("WIN", "height", 0), size.height());
    // The default of -1 differs from both states, so a missing entry cannot pass for the normal
    // state 0.
    EXPECT_EQ(settings.ReadInteger("WIN", "state", -1), c.state);
  }
}

TEST_F(FrameTest, SettingsThatCannotBeWrittenStillLetTheWindowClose) {
  // A folder where the settings file should be: every write to it fails.
  std::filesystem::create_directory(folder / "korrin.xn");
  uitest::CloseCounter closes(window.get());
  window->BtnExitClick();
  EXPECT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "korrin.xn"));
}

TEST_F(FrameTest, ExitLogsOutOnlyWhenAMessageClientRuns) {
  int logouts = 0;
  window->Workers.Logout = [&] { ++logouts; };
  window->BtnExitClick();
  EXPECT_EQ(logouts, 0);

  // The first window has already exited. The new one needs its own Logout, as the workers belong
  // to the window.
  SetUp();
  Probe(*window).SetMessageClient(SilentMessageClient(*window));
  window->Workers.Logout = [&] { ++logouts; };
  window->BtnExitClick();
  EXPECT_EQ(logouts, 1);
}

// Each step of leaving is guarded on its own: whatever fails, the window
// still closes at the next idle.
TEST_F(FrameTest, AFailingStepOfLeavingStillClosesTheWindow) {
  // The thrown int does not derive from std::exception, so a handler for that type alone would let
  // it through.
  const struct {
    const char* what;
    std::function<void(TFormMain&)> spoil;
  } cases[] = {
      {"a logout that throws an error",
       [](TFormMain& w) { w.Workers.Logout = [] { throw std::runtime_error("socket gone"); }; }},
      {"a logout that throws something else",
       [](TFormMain& w) { w.Workers.Logout = [] { throw 7; }; }},
      {"a clock that fails",
       [](TFormMain&) {
         CurrentMainFormSystem().TickCount = []() -> std::uint32_t { throw std::bad_alloc(); };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Probe(*window).SetMessageClient(SilentMessageClient(*window));
    // The clock case changes the system shared by all windows, not the window it is given. The
    // copy is put back before the loop runs again, so the closing idles have a working clock.
    const MainFormSystem unspoiled = CurrentMainFormSystem();
    c.spoil(*window);
    uitest::CloseCounter closes(window.get());
    EXPECT_NO_THROW(window->BtnExitClick());
    CurrentMainFormSystem() = unspoiled;
    EXPECT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
  }
}

TEST_F(FrameTest, LogoAndDotsButtonShowTheAboutBox) {
  int shown = 0;
  window->ShowAbout = [&] { ++shown; };
  Probe(*window).ClickCentre(*Probe(*window).TextLogo());
  EXPECT_EQ(shown, 1);
  Probe(*window).ClickCentre(*Probe(*window).Button4());
  EXPECT_EQ(shown, 2);
}

}  // namespace

}  // namespace tessivar
