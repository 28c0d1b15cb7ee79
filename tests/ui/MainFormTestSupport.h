#pragma once

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointF>
#include <QResizeEvent>
#include <QSize>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "app/Settings.h"
#include "net/UdpClientThread.h"
#include "scene/PictureFiles.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxAnimationClock.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxHorzImageListBox.h"
#include "support/MainFormProbe.h"
#include "support/TempFolder.h"
#include "ui/MainFormSystem.h"
#include "ui/UnitMain.h"

namespace tessivar {

namespace uitest {

// Runs the event loop (waiting for events, so the main window's idle work
// runs) until `done` holds or a generous bound passes.
inline bool RunLoopUntil(const std::function<bool()>& done, int boundMs = 10000) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// Runs the event loop until the main thread has gone idle `count` more
// times. The window's idle work was connected first, so it has run as often.
inline bool RunIdles(int count = 2) {
  int seen = 0;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  const auto connection =
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] { ++seen; });
  const bool reached = RunLoopUntil([&] { return seen >= count; });
  QObject::disconnect(connection);
  return reached;
}

// Every size a window takes, in order, as its resize events tell.
class SizeRecorder : public QObject {
 public:
  explicit SizeRecorder(QObject* watched) { watched->installEventFilter(this); }
  const std::vector<QSize>& Seen() const { return seen_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) seen_.push_back(static_cast<QResizeEvent*>(event)->size());
    return false;
  }

 private:
  std::vector<QSize> seen_;
};

// Counts the close events a window receives.
class CloseCounter : public QObject {
 public:
  explicit CloseCounter(QObject* watched) { watched->installEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  std::string workingFolder;
};

// A temporary application folder, animations off, and the window's system
// calls recorded instead of made (no modal box, no process, no sleep); every
// value is put back at the end.
class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    AppFolder = folder.Slashed();
    SpeedFactor = 0;
    MainFormSystem& system = CurrentMainFormSystem();
    system.showUpdateNotice = [this] { ++notices; };
    system.launchDetached = [this](const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   const std::string& workingFolder) {
      launches.push_back({program, arguments, workingFolder});
      return true;
    };
    system.sleep = [this](std::chrono::milliseconds duration) { sleeps.push_back(duration); };
    // No test may wait on a dialog, a box or a desktop tool: cancelled,
    // recorded and answered here unless the test says otherwise.
    system.chooseOpenFile = [](const QString&) { return QString(); };
    system.chooseSaveFile = [](const QString&, const QString&, const QString&) {
      return QString();
    };
    system.showMessage = [this](const QString& text) { shownMessages.push_back(text); };
    system.runCommand = [this](const std::string& program, const std::vector<std::string>&) {
      ranCommands.push_back(program);
      return true;
    };
  }

  ~MainFormTest() override {
    // No animation of this test may outlive it.
    RunLoopUntil([] { return TdxAnimationClock::Instance().RunningCount() == 0; });
    CurrentMainFormSystem() = savedSystem;
  }

  // The window with every worker start recorded.
  std::unique_ptr<TFormMain> MakeWindow() {
    auto window = std::make_unique<TFormMain>();
    MainFormWorkers& workers = window->workers;
    workers.startDirectoryDownload = [this](const std::string& file, const std::string& url) {
      started.push_back("download " + file + " " + url);
    };
    workers.startScheduler = [this]() -> ScheduleThread* {
      started.push_back("scheduler");
      return nullptr;
    };
    workers.startMessageClient = [this]() -> UdpClientThread* {
      started.push_back("message client");
      return nullptr;
    };
    return window;
  }

  // A real message client whose server never resolves: it sends nothing, so
  // the window's hooks stand in for its heartbeat and logout. The window that
  // takes it stops and joins it.
  UdpClientThread* SilentMessageClient(TFormMain& window) const {
    return new UdpClientThread(window.MessagePort(), "messages.invalid", 7539, folder / "client.xn",
                               {}, [](const std::string&) { return std::nullopt; });
  }

  void WriteSettings(const std::string& text) {
    testsupport::WriteFileBytes(SettingsFilePath(), text);
  }

  apptest::SavedEnvironment savedEnvironment;
  MainFormSystem savedSystem = CurrentMainFormSystem();
  testsupport::TempFolder folder;
  int notices = 0;
  std::vector<Launch> launches;
  std::vector<std::chrono::milliseconds> sleeps;
  std::vector<QString> shownMessages;
  std::vector<std::string> ranCommands;
  std::vector<std::string> started;
};

// The window shown with content switched off, so nothing is started; the
// test owns the clock (`now`, from `start`) and drives the 500 ms timer by
// hand.
class OwnClockWindowTest : public MainFormTest {
 protected:
  explicit OwnClockWindowTest(std::uint32_t start = 1000) : now(start) {
    CurrentMainFormSystem().tickCount = [this] { return now; };
    WriteSettings("[DDF]\nurl=\n");
    window = MakeWindow();
    window->show();
    EXPECT_TRUE(RunIdles());
  }

  std::uint32_t now;
  std::unique_ptr<TFormMain> window;
};

// The same window with the viewer on screen and a strip to fill.
class ViewerWindowTest : public OwnClockWindowTest {
 protected:
  ViewerWindowTest() {
    Probe(*window).ShowViewer();
    Probe(*window).Viewer().ArrangeViewer();
  }

  // Adds `count` pictures of `size` to the strip, as the scheduler does.
  void AddPictures(int count, QSize size = {640, 480}) {
    for (int n = 0; n < count; ++n) {
      const std::string path = folder / ("p" + std::to_string(added++) + ".png");
      scenetest::SavePicture(path, Qt::darkCyan, size);
      window->ContentPort().AddStripPicture("", path, added);
    }
  }

  TvxHorzImageListBox& Strip() const {
    return *Probe(*window).Viewer().Controls().HorzImageListBox1;
  }

  int added = 0;
};

}  // namespace uitest

}  // namespace tessivar
