// A second start while the program runs: the running window comes to the
// front and the second start ends at once with exit code 0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLocalSocket>

#include <chrono>
#include <memory>
#include <string>

#include "MainFormTestSupport.h"
#include "app/AppTestSupport.h"
#include "platform/SingleInstance.h"
#include "support/ChildProcess.h"
#include "ui/RunningCopy.h"

namespace tessivar {

namespace {

using namespace std::chrono_literals;
using uitest::RunLoopUntil;

// This process is the running copy: it holds the program's lock in a runtime
// folder of its own and listens for second starts, its window minimised.
class SecondStartTest : public uitest::MainFormTest {
 protected:
  SecondStartTest() {
    WriteSettings("[DDF]\nurl=\n");
    window = MakeWindow();
    window->show();
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    raiseRequests = std::make_unique<RaiseRequests>(
        platform::SingleInstance::SocketPath("_korrin_pro_"), [this] { RaiseWindow(*window); });
  }

  static std::string MadeRunFolder(const std::string& path) {
    std::filesystem::create_directory(path);
    ::chmod(path.c_str(), 0700);
    return path;
  }

  const std::string runFolder = MadeRunFolder(folder / "run");
  const apptest::ScopedEnvironmentVariable runtime{"XDG_RUNTIME_DIR", runFolder.c_str()};
  const std::unique_ptr<platform::SingleInstance> lock =
      platform::SingleInstance::Acquire("_korrin_pro_");
  std::unique_ptr<TFormMain> window;
  std::unique_ptr<RaiseRequests> raiseRequests;
};

TEST_F(SecondStartTest, RaisesTheRunningWindowAndEndsWithZero) {
  ASSERT_TRUE(lock);
  ASSERT_TRUE(raiseRequests->Listening());
  ASSERT_TRUE(window->isMinimized());

  const testsupport::ChildProcess::Ended second = testsupport::RunProgram(
      TESSIVAR_EXECUTABLE,
      {.environment = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runFolder}});

  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.output + second.errors, "");
  EXPECT_TRUE(RunLoopUntil([&] { return !window->isMinimized(); }));
  EXPECT_TRUE(window->isVisible());
}

// Anything but the request, from whoever can reach the socket, is dropped.
TEST_F(SecondStartTest, OtherTextOnTheSocketRaisesNothing) {
  for (const char* text : {"raisE\n", "hello world, a longer line\n", "rai"}) {
    SCOPED_TRACE(text);
    QLocalSocket socket;
    socket.connectToServer(
        QString::fromStdString(platform::SingleInstance::SocketPath("_korrin_pro_")));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(text);
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    socket.disconnectFromServer();
    ASSERT_TRUE(uitest::RunIdles());
  }
  EXPECT_TRUE(window->isMinimized());
  // The ear still answers the real request afterwards.
  EXPECT_TRUE(AskRunningCopyToRaise(platform::SingleInstance::SocketPath("_korrin_pro_"), 5s));
  EXPECT_TRUE(RunLoopUntil([&] { return !window->isMinimized(); }));
}

}  // namespace

}  // namespace tessivar
