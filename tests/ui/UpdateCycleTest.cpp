// The whole update cycle with the real programs: a window fetches a signed
// new version and updater from a published site; the next start hands over
// to the updater, which puts the new version in place and starts it.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SiteChainTest.h"
#include "app/AppTestSupport.h"
#include "app/Settings.h"
#include "app/Version.h"
#include "platform/ProcessLauncher.h"
#include "platform/SingleInstance.h"
#include "scene/TvxImageViewer.h"
#include "support/LogCapture.h"
#include "support/Nginx.h"
#include "support/TestCertificates.h"
#include "update/UpdateAppThread.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::RunProgram;
using uitest::RunLoopUntil;
using uitest::SourcePicture;

const SourcePicture kOnePicture[] = {{"Block/Category/one.png", 8, 8, Qt::red}};

// The version line of the program at `path`.
std::string VersionOf(const std::string& path) {
  const ChildProcess::Ended ended = RunProgram(path, {.arguments = {"--version"}});
  return ended.exitCode == 0 ? ended.output : "exit " + std::to_string(ended.exitCode);
}

// The processes running the program file at `path`.
std::vector<pid_t> ProcessesOf(const fs::path& path) {
  std::vector<pid_t> processes;
  const fs::path program = fs::canonical(path);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code unreadable;
    if (fs::read_symlink(entry.path() / "exe", unreadable) == program)
      processes.push_back(std::stoi(name));
  }
  return processes;
}

class UpdateCycleTest : public uitest::SiteChainTest {
 protected:
  UpdateCycleTest() {
    fs::create_directory(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all);
    fs::copy_file(TESSIVAR_EXECUTABLE, program);
  }

  ~UpdateCycleTest() override {
    // The started new version must not outlive the test.
    for (const pid_t process : ProcessesOf(program)) ::kill(process, SIGTERM);
    EXPECT_TRUE(RunLoopUntil([this] { return ProcessesOf(program).empty(); }, 30000));
  }

  // Version N runs against a site announcing version N+1 and an updater, both
  // signed, until both wait in the application folder.
  void FetchSignedUpdate() {
    const ChildProcess::Ended keygen = RunProgram(
        TESSIVAR_SIGN_PROGRAM, {.arguments = {"keygen", "--secret-key", scratch / "update.key"}});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.errors;
    UpdatePublicKey = keygen.output.substr(0, keygen.output.find('\n'));
    DrawSource(kOnePicture);
    Publish({"--secret-key", scratch / "update.key", "--updater", TESSIVAR_UPDATE_PROGRAM,
             "--updater-version", "1", "--app-file", TESSIVAR_NEXT_EXECUTABLE, "--app-version",
             std::to_string(AppVersion + 1)});
    PointSettingsAt(server->Url("ddf.txt"));
    StartWithUpdateWorker();
    ASSERT_TRUE(RunLoopUntil([&] {
      return runningUpdates == 0 && !ReadNewProgramSignature().sig.empty();
    })) << "the update never arrived";
    server.reset();
    CloseWindows();
    ASSERT_TRUE(fs::exists(folder / "korrin.new"));
    ASSERT_TRUE(fs::exists(folder / "update.exe"));
    // The new version starts with content switched off: it has nothing to fetch.
    platform::IniFile(folder / "korrin.xn").WriteString("DDF", "url", "");
  }

  // A window started as the program starts it: the update worker follows the
  // directory file.
  TFormMain& StartWithUpdateWorker() {
    return StartWindow([this](TFormMain& window, const std::string& directory) {
      UpdateOptions options;
      options.pause = 0ms;
      options.publicKey = UpdatePublicKey;
      ++runningUpdates;
      UpdateAppThread::Launch(window.UpdatePort(), directory, options,
                              [this] { --runningUpdates; });
    });
  }

  const apptest::ScopedEnvironmentVariable runtimeFolder{"XDG_RUNTIME_DIR",
                                                         (folder / "run").c_str()};
  const fs::path program = folder / "tessivar";
  std::atomic<int> runningUpdates{0};
};

TEST_F(UpdateCycleTest, NextStartHandsOverAndTheUpdaterPutsTheNewVersionInPlaceAndStartsIt) {
  ASSERT_EQ(VersionOf(program), "Tessivar " TESSIVAR_VERSION "\n");
  FetchSignedUpdate();

  // The next start of version N, which holds the program's lock while it runs.
  auto running = platform::SingleInstance::Acquire("_korrin_pro_");
  ASSERT_TRUE(running);
  CurrentMainFormSystem().launchDetached = [this](const std::string& updater,
                                                  const std::vector<std::string>& arguments,
                                                  const std::string& workingFolder) {
    launches.push_back({updater, arguments, workingFolder});
    return platform::LaunchDetached(updater, arguments, workingFolder);
  };
  const auto window = MakeWindow();
  EXPECT_EQ(notices, 1);
  ASSERT_EQ(launches.size(), 1u);
  uitest::CloseCounter closes(window.get());
  window->show();
  ASSERT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
  // The updater waits for the program to end.
  EXPECT_TRUE(fs::exists(folder / "korrin.new"));
  running.reset();

  ASSERT_TRUE(RunLoopUntil([&] { return !fs::exists(folder / "korrin.new"); }, 60000));
  EXPECT_EQ(VersionOf(program), "Tessivar " TESSIVAR_NEXT_VERSION "\n");
  EXPECT_EQ(VersionOf(folder / "tessivar.old"), "Tessivar " TESSIVAR_VERSION "\n");
  // The new version was started: it holds the lock now.
  EXPECT_TRUE(
      RunLoopUntil([] { return !platform::SingleInstance::Acquire("_korrin_pro_"); }, 60000));
}

TEST_F(UpdateCycleTest, PublishedStatusTextsAndFirstPictureShowNowAndAtTheNextStart) {
  DrawSource(kOnePicture);
  QImage first(64, 48, QImage::Format_RGB32);
  first.fill(Qt::blue);
  ASSERT_TRUE(first.save(QString::fromStdString(scratch / "first.png")));
  Publish({"--first-picture", scratch / "first.png", "--first-text", "Welcome", "--status", "one",
           "--status", "two"});
  PointSettingsAt(server->Url("ddf.txt"));

  TFormMain& window = StartWithUpdateWorker();
  ASSERT_TRUE(RunLoopUntil([&] {
    return runningUpdates == 0 && Probe(window).Viewer().Controls().ImageViewer1->Visible();
  }));
  EXPECT_EQ(Probe(window).StatusBar().StatusTexts(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Probe(window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(64, 48));
  EXPECT_EQ(Probe(window).Viewer().Controls().ImageText->Text(), "Welcome");
  CloseWindows();

  // The next start shows the picture before anything is fetched.
  server.reset();
  const auto next = MakeWindow();
  next->show();
  ASSERT_TRUE(uitest::RunIdles());
  EXPECT_TRUE(Probe(*next).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_EQ(Probe(*next).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(64, 48));
  EXPECT_EQ(Probe(*next).Viewer().Controls().ImageText->Text(), "Welcome");
}

TEST_F(UpdateCycleTest, FailedReplaceLeavesTheRunningVersionInPlace) {
  FetchSignedUpdate();
  // A backup that cannot be replaced stops the updater before it touches the program.
  fs::create_directories(folder / "tessivar.old/kept");

  const ChildProcess::Ended updater = RunProgram(
      folder / "update.exe", {.arguments = {"korrin.new"}, .workingFolder = folder.Path()});

  EXPECT_EQ(updater.exitCode, 1);
  EXPECT_FALSE(updater.errors.empty());
  EXPECT_EQ(VersionOf(program), "Tessivar " TESSIVAR_VERSION "\n");
  EXPECT_TRUE(fs::exists(folder / "korrin.new"));
}

// A site reached over https that names a plain-HTTP directory file for the
// next start (the same site, served over http too) does not move the program
// off https: the next start asks the https address again.
TEST_F(UpdateCycleTest, ASiteReachedOverHttpsCannotSendTheNextStartToPlainHttp) {
  const testsupport::TempFolder certificates;
  const testsupport::TestAuthority authority{certificates.Path(), "tessivar-test-ca"};
  const testsupport::Nginx nginx(
      server->Root().parent_path(), "/" + server->Root().filename().string() + "/",
      testsupport::Nginx::Scheme::Https, authority.Issue("site", "IP:127.0.0.1"));
  const std::string plain = server->Url("ddf.txt");
  DrawSource(kOnePicture);
  PublishAt(nginx.Url(""), {"--ddf-url", plain});
  PointSettingsAt(nginx.Url("ddf.txt"), "[NET]\ncafile=" + authority.Certificate().string() + "\n");
  const testsupport::LogCapture log(std::nullopt);

  StartWithUpdateWorker();
  ASSERT_TRUE(RunLoopUntil([&] { return runningUpdates == 0 && log.Find(plain + " refused"); }));
  EXPECT_EQ(ReadDirectoryUrl(), nginx.Url("ddf.txt"));
  EXPECT_FALSE(nginx.Requests().empty());
  EXPECT_TRUE(server->RequestedPaths().empty());
}

}  // namespace

}  // namespace tessivar
