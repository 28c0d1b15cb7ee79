#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace tessivar {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::TempFolder;

namespace {

// What a copy has said on either stream and no read has taken yet.
std::string Said(const ChildProcess& copy) {
  return copy.Output() + copy.Errors();
}

// Whether process `pid` holds a whole-file lock on the file `inode`, as the
// kernel lists it ("1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF").
// Reading the list takes no lock, so looking cannot disturb the copies.
bool HoldsFileLock(pid_t pid, ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, owner, file;
    fields >> number >> kind >> mode >> access >> owner >> file;
    if (kind != "FLOCK" || owner != std::to_string(pid)) continue;
    if (file.substr(file.rfind(':') + 1) == std::to_string(inode)) return true;
  }
  return false;
}

// The copies of one test: the program copied into a fresh folder (the folder
// of the executable is where it keeps its files), its own runtime folder for
// the single-instance lock, and a content host that refuses at once.
class ProgramFolder {
 public:
  ProgramFolder() {
    std::filesystem::copy_file(TESSIVAR_EXECUTABLE, Program());
    std::filesystem::create_directory(folder_ / "run");
    ::chmod((folder_ / "run").c_str(), 0700);
  }

  std::string Program() const { return folder_ / "tessivar"; }

  std::unique_ptr<ChildProcess> Start() {
    return std::make_unique<ChildProcess>(
        Program(), ChildProcess::Options{.environment = {"QT_QPA_PLATFORM=offscreen",
                                                         "XDG_RUNTIME_DIR=" + (folder_ / "run"),
                                                         "TESSIVAR_CONTENT_HOST=127.0.0.1:1",
                                                         "TESSIVAR_MESSAGE_SERVER=127.0.0.1:1"}});
  }

  // Waits, with a generous bound, until `copy` holds the single-instance
  // lock; false when it ended or the bound passed first.
  bool WaitUntilHoldingLock(ChildProcess& copy) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    const std::string lock = folder_ / ("run/_korrin_pro_." + std::to_string(::getuid()) + ".lock");
    while (std::chrono::steady_clock::now() < deadline) {
      struct stat file {};
      if (::stat(lock.c_str(), &file) == 0 && HoldsFileLock(copy.Pid(), file.st_ino)) return true;
      if (copy.Wait(10ms)) return false;
    }
    return false;
  }

 private:
  TempFolder folder_;
};

}  // namespace

TEST(ProcessEntry, ASecondCopyEndsAtOnceWithZeroWhileTheFirstRuns) {
  ProgramFolder folder;
  auto first = folder.Start();
  ASSERT_TRUE(folder.WaitUntilHoldingLock(*first)) << Said(*first);

  auto second = folder.Start();
  const auto secondEnding = second->Finish(60s);
  ASSERT_TRUE(secondEnding.has_value()) << "the second copy kept running";
  EXPECT_NE(secondEnding->exitCode, -1) << "a signal ended the second copy";
  EXPECT_EQ(secondEnding->exitCode, 0);
  EXPECT_EQ(secondEnding->output + secondEnding->errors, "")
      << "the second copy shows and says nothing";

  EXPECT_FALSE(first->Wait(0ms).has_value()) << "the first copy keeps running";
  first->Signal(SIGTERM);
  ASSERT_TRUE(first->Wait(60s).has_value());

  // The lock goes with the process: the next copy runs.
  auto third = folder.Start();
  EXPECT_TRUE(folder.WaitUntilHoldingLock(*third)) << Said(*third);
}

TEST(ProcessEntry, VersionIsPrintedWithoutAWindowEvenWhileACopyRuns) {
  ProgramFolder folder;
  auto first = folder.Start();
  ASSERT_TRUE(folder.WaitUntilHoldingLock(*first)) << Said(*first);
  const ChildProcess::Ended version =
      testsupport::RunProgram(TESSIVAR_EXECUTABLE, {.arguments = {"--version"}});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "Tessivar " TESSIVAR_VERSION "\n");
  first->Signal(SIGTERM);
  ASSERT_TRUE(first->Wait(60s).has_value());
}

// --help and --version are answered before any Qt object exists: with a
// platform that has no display to open, they still answer.
TEST(ProcessEntry, HelpAndVersionAnswerWithoutADisplay) {
  const ChildProcess::Options noDisplay{
      .environment = {"QT_QPA_PLATFORM=xcb", "DISPLAY=:65000", "WAYLAND_DISPLAY="}};
  for (const char* argument : {"--help", "-h", "--version"}) {
    ChildProcess::Options options = noDisplay;
    options.arguments = {argument};
    const ChildProcess::Ended ended = testsupport::RunProgram(TESSIVAR_EXECUTABLE, options);
    EXPECT_EQ(ended.exitCode, 0) << argument << ": " << ended.errors;
    EXPECT_EQ(ended.errors, "") << argument;
    EXPECT_NE(ended.output, "") << argument;
  }
}

// The help text is the manual page's source: it names both options, every
// environment variable the program reads, where its files live and what a
// second start does.
TEST(ProcessEntry, HelpNamesTheOptionsTheEnvironmentAndTheFiles) {
  const ChildProcess::Ended help =
      testsupport::RunProgram(TESSIVAR_EXECUTABLE, {.arguments = {"--help"}});
  ASSERT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: tessivar ")) << help.output;
  const char* const secondStart =
      "A second start opens no window of its own: it\nhands its paths to the running copy";
  for (const char* named :
       {"[PATH...]", "one picture", "one folder", "several", "--help", "--version", "TESSIVAR_LOG ",
        "TESSIVAR_LOG_FILE", "QT_LOGGING_RULES", "tessivar.sync", "TESSIVAR_CONTENT_HOST",
        "TESSIVAR_MESSAGE_SERVER", "LANGUAGE, LC_ALL, LC_MESSAGES, LANG", "korrin.xn", "b1.db",
        "$XDG_CONFIG_HOME/tessivar/", "$XDG_DATA_HOME/tessivar/", "$XDG_CACHE_HOME/tessivar/",
        secondStart})
    EXPECT_NE(help.output.find(named), std::string::npos) << "the help does not name " << named;
}

}  // namespace tessivar
