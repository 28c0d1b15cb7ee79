// The real program as a native Wayland client of a real compositor, against
// a published site served on 127.0.0.1. Every action is real pointer or key
// input on the compositor's seat, and every result is read from what the
// compositor shows: where the window is and how big, maximised, full screen
// or minimised.
#include <gtest/gtest.h>
#include <signal.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "support/ChildProcess.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "wayland/ShownWindow.h"
#include "wayland/VirtualDesktop.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::TempFolder;
using waylandtest::ShownWindowRect;
using waylandtest::VirtualDesktop;

const QSize kScreen(1600, 1000);
// The settings' window size, the designed one.
const QSize kWindow(1188, 658);

// Points of the window, from its top-left corner: a free spot of the top
// panel (past the block bar, before the title buttons), the centres of the
// exit, maximise and minimise buttons (kept at their distance from the
// top-right corner) and of the size grip (at the bottom-right corner).
QPoint FreeTopPanelSpot(const QRect& window) {
  return window.topLeft() + QPoint(800, 12);
}
QPoint ExitButton(const QRect& window) {
  return window.topLeft() + QPoint(window.width() - 13, 15);
}
QPoint MaximiseButton(const QRect& window) {
  return window.topLeft() + QPoint(window.width() - 33, 15);
}
QPoint MinimiseButton(const QRect& window) {
  return window.topLeft() + QPoint(window.width() - 54, 15);
}
QPoint SizeGrip(const QRect& window) {
  return window.bottomRight() - QPoint(12, 10);
}

std::string Text(const QRect& rect) {
  return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + " at " +
         std::to_string(rect.x()) + "," + std::to_string(rect.y());
}

class WaylandWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> missing = VirtualDesktop::MissingProgram())
      GTEST_SKIP() << *missing << " is not installed: scripts/setup installs it";
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    ASSERT_STREQ(platform, "wayland") << "the suite's registration sets the platform";
    desktop = std::make_unique<VirtualDesktop>(scratch.Path(), kScreen);
    ASSERT_NO_FATAL_FAILURE(PublishSite());
    for (const char* path : stalled) server.StallMidBody(path);
    StartProgram();
    ASSERT_TRUE(WaitForLog("block bar built: 2 blocks")) << Log() << program->Errors();
    ASSERT_TRUE(WaitForWindow([](const QRect& window) { return window.size() == kWindow; }))
        << Text(Window());
    start = Window();
  }

  void TearDown() override {
    if (program == nullptr) return;
    program->Signal(SIGTERM);
    program->Wait(30s);
  }

  // Two blocks of one category each, published with the real tool for the
  // program's code page, the block bar at the top of the top panel.
  void PublishSite() const {
    for (const auto& [path, colour] : {std::pair{"Animals/Birds/owl.png", Qt::red},
                                       std::pair{"Scenery/Lakes/como.png", Qt::blue}}) {
      const fs::path file = source.Path() / path;
      fs::create_directories(file.parent_path());
      QImage picture(40, 30, QImage::Format_RGB32);
      picture.fill(colour);
      ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    }
    const ChildProcess::Ended published = testsupport::RunProgram(
        TESSIVAR_PUBLISH,
        {.arguments = {"--source", source.Path().string(), "--out", server.Root().string(),
                       "--base-url", server.Url(""), "--codepage",
                       platform::CodePage::Ansi().Name(), "--bar-top", "5"}});
    ASSERT_EQ(published.exitCode, 0) << published.errors;
  }

  // A copy of the program in an application folder of its own, pointed at
  // the site; the message server is a closed port here.
  void StartProgram() {
    const fs::path copy = app.Path() / "tessivar";
    fs::copy_file(TESSIVAR_EXECUTABLE, copy);
    testsupport::WriteFileBytes(app.Path() / "korrin.xn",
                                "[DDF]\r\nurl=" + server.Url("ddf.txt") +
                                    "\r\n[WIN]\r\nwidth=1188\r\nheight=658\r\nstate=0\r\n");
    std::vector<std::string> environment = desktop->ClientEnvironment();
    environment.insert(environment.end(),
                       {"TESSIVAR_LOG=info", "TESSIVAR_LOG_FILE=" + (app / "tessivar.log"),
                        "TESSIVAR_MESSAGE_SERVER=127.0.0.1:1", "TESSIVAR_CONTENT_HOST=127.0.0.1:1",
                        // In the sanitizer build the leak check at the end of main would take
                        // the Wayland client library's own allocations, kept to the end of
                        // the process, for leaks; the address checks stay on.
                        "ASAN_OPTIONS=detect_leaks=0"});
    program = std::make_unique<ChildProcess>(copy.string(),
                                             ChildProcess::Options{.environment = environment});
  }

  std::string Log() const { return testsupport::ReadFileBytes(app / "tessivar.log"); }

  bool WaitForLog(const std::string& line) const {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Log().find(line) != std::string::npos) return true;
      if (program->Wait(20ms)) return false;
    }
    return false;
  }

  QRect Window() const { return ShownWindowRect(desktop->Screenshot(), desktop->Empty()); }

  // Waits until the window as the compositor shows it passes `shows`; each
  // screenshot is taken after `nudge`.
  bool WaitForWindow(const std::function<bool(const QRect&)>& shows,
                     const std::function<void()>& nudge = {}) const {
    return desktop
        ->WaitForScreen(
            [&](const QImage& shot) { return shows(ShownWindowRect(shot, desktop->Empty())); },
            nudge)
        .has_value();
  }

  bool WaitForWindowAt(const QRect& wanted, const std::function<void()>& nudge = {}) const {
    return WaitForWindow([&](const QRect& window) { return window == wanted; }, nudge);
  }

  // Holds the button down from `from` and brings the pointer to `to` until
  // the window shows as `wanted`, then lets go. The compositor's grab starts
  // when the window's request arrives, after the press: the pointer is moved
  // again before each look, so a motion always comes after the grab began.
  bool DragUntil(QPoint from, QPoint to, const QRect& wanted) const {
    desktop->MovePointer(from);
    desktop->PressButton();
    const bool reached = WaitForWindowAt(wanted, [&] {
      desktop->MovePointer(to + QPoint(1, 1));
      desktop->MovePointer(to);
    });
    desktop->ReleaseButton();
    return reached;
  }

  QRect MaximisedArea() const {
    return QRect(0, desktop->PanelHeight(), kScreen.width(),
                 kScreen.height() - desktop->PanelHeight());
  }

  // The answers for these paths of the site stall mid-body from the start.
  std::vector<const char*> stalled;
  TempFolder scratch;
  TempFolder source;
  TempFolder app;
  testsupport::ContentServer server{scratch.Path() / "site"};
  std::unique_ptr<VirtualDesktop> desktop;
  std::unique_ptr<ChildProcess> program;
  QRect start;
};

TEST_F(WaylandWindowTest, DraggedByTheTopPanelAndResizedByTheSizeGrip) {
  // Near the top-left corner, wherever the compositor placed it, with room
  // to grow on the right and below.
  const QPoint corner(start.x() > 80 ? 40 : 120,
                      desktop->PanelHeight() + (start.y() > 120 ? 30 : 90));
  const QRect moved(corner, start.size());
  const QPoint grab = FreeTopPanelSpot(start);
  EXPECT_TRUE(DragUntil(grab, grab + (corner - start.topLeft()), moved))
      << "from " << Text(start) << " to " << Text(moved) << ", shown " << Text(Window());
  EXPECT_TRUE(WaitForWindowAt(moved)) << "after letting go, shown " << Text(Window());

  const QRect grown(corner, start.size() + QSize(150, 100));
  const QPoint grip = SizeGrip(moved);
  EXPECT_TRUE(DragUntil(grip, grip + QPoint(150, 100), grown))
      << "to " << Text(grown) << ", shown " << Text(Window());
  EXPECT_TRUE(WaitForWindowAt(grown)) << "after letting go, shown " << Text(Window());
}

TEST_F(WaylandWindowTest, MaximisedAndRestoredByItsButtonThenMinimised) {
  desktop->Click(MaximiseButton(start));
  EXPECT_TRUE(WaitForWindowAt(MaximisedArea())) << "shown " << Text(Window());

  desktop->Click(MaximiseButton(MaximisedArea()));
  EXPECT_TRUE(WaitForWindowAt(start)) << "shown " << Text(Window());

  desktop->Click(MinimiseButton(start));
  EXPECT_TRUE(WaitForWindow([](const QRect& window) { return window.isEmpty(); }))
      << "shown " << Text(Window());
}

TEST_F(WaylandWindowTest, FullScreenCoversTheWholeScreenAndLeavesIt) {
  // A click on the top panel gives the window the keyboard.
  desktop->Click(FreeTopPanelSpot(start));
  desktop->PressKey("F11");
  EXPECT_TRUE(WaitForWindowAt(QRect(QPoint(0, 0), kScreen))) << "shown " << Text(Window());

  desktop->PressKey("Escape");
  EXPECT_TRUE(WaitForWindowAt(start)) << "shown " << Text(Window());
}

// The window closed by its exit button while the server holds both blocks'
// catalogues and the first block's picture half sent.
class WaylandWindowExitTest : public WaylandWindowTest {
 protected:
  WaylandWindowExitTest() { stalled = {"blocks/b1.db", "blocks/b2.db", "blocks/b1.jpg"}; }
};

// The process ends through the end of main: its windows destroyed, every
// worker told to stop and joined, within a bound far below the transfers'
// own time-outs, and without the fallback that would end it under a worker
// still running.
TEST_F(WaylandWindowExitTest, ClosedMidTransferTheProgramReturnsFromMainWithEveryWorkerJoined) {
  ASSERT_TRUE(server.WaitForRunning(3)) << Log();
  const auto clicked = std::chrono::steady_clock::now();
  desktop->Click(ExitButton(start));
  const std::optional<int> exitCode = program->Wait(60s);
  const auto took = std::chrono::steady_clock::now() - clicked;
  ASSERT_TRUE(exitCode.has_value()) << "the program did not end\n" << Log();
  EXPECT_EQ(*exitCode, 0) << program->Errors();
  EXPECT_LT(took, 10s);
  const std::string log = Log();
  EXPECT_NE(log.find(" INFO tessivar.main: windows closed, every worker joined"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("ending without cleanup"), std::string::npos) << log;
}

}  // namespace

}  // namespace tessivar
