// A second start while the program runs: the running window comes to the
// front and the second start ends at once with exit code 0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLocalSocket>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "MainFormTestSupport.h"
#include "app/AppTestSupport.h"
#include "platform/SingleInstance.h"
#include "scene/PictureFiles.h"
#include "scene/TvxHorzImageListBox.h"
#include "support/ChildProcess.h"
#include "ui/RunningCopy.h"
#include "ui/SecondStartRequest.h"
#include "ui/ViewerPage.h"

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
        platform::SingleInstance::SocketPath("_korrin_pro_"), [this](const QStringList& paths) {
          if (!paths.isEmpty()) window->OpenLocalPaths(paths);
          RaiseWindow(*window);
        });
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
  const std::string picture = folder / "p.png";
  scenetest::SavePicture(picture, Qt::darkCyan, {8, 8});
  for (const std::string& text :
       {std::string("raisE\n"), std::string("hello world, a longer line\n"), std::string("rai"),
        std::string("raise\nmore"), std::string("open\n"), "open\n" + picture,
        "open\nrelative/p.png" + std::string(1, '\0'), "open\n" + picture + std::string(2, '\0'),
        "open\n" + std::string(300 * 1024, '/') + std::string(1, '\0')}) {
    SCOPED_TRACE(text.substr(0, 40));
    QLocalSocket socket;
    socket.connectToServer(
        QString::fromStdString(platform::SingleInstance::SocketPath("_korrin_pro_")));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(text.data(), static_cast<qint64>(text.size()));
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    socket.disconnectFromServer();
    ASSERT_TRUE(uitest::RunIdles());
  }
  EXPECT_TRUE(window->isMinimized());
  EXPECT_EQ(Probe(*window).Viewer().Controls().HorzImageListBox1->Count(), 0);
  // The ear still answers the real request afterwards.
  EXPECT_TRUE(AskRunningCopyToRaise(platform::SingleInstance::SocketPath("_korrin_pro_"), {}, 5s));
  EXPECT_TRUE(RunLoopUntil([&] { return !window->isMinimized(); }));
}

// Paths a second start was given open in the running window, which comes
// to the front.
TEST_F(SecondStartTest, PathsOfASecondStartOpenInTheRunningWindow) {
  ASSERT_TRUE(raiseRequests->Listening());
  const std::string pictures = folder / "pictures";
  std::filesystem::create_directory(pictures);
  for (const char* name : {"a.png", "b.png", "c.png"})
    scenetest::SavePicture(pictures + "/" + name, Qt::darkCyan, {8, 8});

  EXPECT_TRUE(AskRunningCopyToRaise(
      platform::SingleInstance::SocketPath("_korrin_pro_"),
      {QString::fromStdString(pictures + "/c.png"), QString::fromStdString(pictures + "/a.png")},
      5s));

  const TvxHorzImageListBox& strip = *Probe(*window).Viewer().Controls().HorzImageListBox1;
  EXPECT_TRUE(RunLoopUntil([&] { return !window->isMinimized() && strip.Count() == 2; }));
  EXPECT_EQ(strip.ItemFileName(0).toStdString(), pictures + "/c.png");
  EXPECT_EQ(strip.ItemFileName(1).toStdString(), pictures + "/a.png");
  EXPECT_EQ(strip.ItemIndex(), 0);
}

// What a second start sends: a plain raise, or the paths to open in their
// own bytes; anything else is no request.
TEST(SecondStartRequestTest, PathsGoOverInTheirOwnBytesAndOnlyRequestsAreRead) {
  const QStringList paths = {QStringLiteral("/home/u/图片/a b.jpg"),
                             QStringLiteral("/tmp/line\nbreak.png")};
  EXPECT_EQ(SecondStartRequest({}), QByteArray("raise\n"));
  EXPECT_EQ(ReadSecondStartRequest(SecondStartRequest({})), QStringList());
  EXPECT_EQ(ReadSecondStartRequest(SecondStartRequest(paths)), paths);
  for (const QByteArray& text :
       {QByteArray(), QByteArray("raise"), QByteArray("open\n"), QByteArray("open\n/a"),
        QByteArray("open\n/a\0\0", 9), QByteArray("open\nb\0", 7), QByteArray("OPEN\n/a\0", 8)}) {
    EXPECT_FALSE(ReadSecondStartRequest(text)) << text.toStdString();
  }
}

}  // namespace

}  // namespace tessivar
