#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

using namespace std::chrono_literals;
using testsupport::TempFolder;

namespace {

// How a copy of the program ended.
struct Ending {
  bool exited = false;
  int code = -1;
  int signal = 0;
};

// One run of the program, its output kept in a log file. A copy still
// running when the object goes is killed and reaped.
class ProgramCopy {
 public:
  ProgramCopy(const std::string& program, const std::vector<std::string>& environment,
              const std::string& log)
      : log_(log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> argv{program};
    std::vector<std::string> envp = environment;
    const int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr,
                                     Pointers(argv).data(), Pointers(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) pid_ = -1;
  }
  ~ProgramCopy() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }

  // How the copy ended; nothing while it still runs after `timeout`.
  std::optional<Ending> Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd < 0) return std::nullopt;
    pollfd ended{pidfd, POLLIN, 0};
    const int polled = ::poll(&ended, 1, static_cast<int>(timeout.count()));
    ::close(pidfd);
    if (polled <= 0) return std::nullopt;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    pid_ = -1;
    Ending ending;
    ending.exited = WIFEXITED(status);
    if (ending.exited) ending.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    return ending;
  }

  void Terminate() const { ::kill(pid_, SIGTERM); }

  std::string Output() const { return testsupport::ReadFileBytes(log_); }

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  pid_t pid_ = -1;
  std::string log_;
};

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
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text(*entry);
      const std::string name = text.substr(0, text.find('='));
      if (name != "QT_QPA_PLATFORM" && name != "XDG_RUNTIME_DIR" &&
          name != "TESSIVAR_CONTENT_HOST" && name != "TESSIVAR_MESSAGE_SERVER") {
        environment_.push_back(text);
      }
    }
    environment_.push_back("QT_QPA_PLATFORM=offscreen");
    environment_.push_back("XDG_RUNTIME_DIR=" + (folder_ / "run"));
    environment_.push_back("TESSIVAR_CONTENT_HOST=127.0.0.1:1");
    environment_.push_back("TESSIVAR_MESSAGE_SERVER=127.0.0.1:1");
  }

  std::string Program() const { return folder_ / "tessivar"; }

  std::unique_ptr<ProgramCopy> Start() {
    return std::make_unique<ProgramCopy>(Program(), environment_,
                                         folder_ / ("copy" + std::to_string(++copies_) + ".log"));
  }

  // Waits, with a generous bound, until `copy` holds the single-instance
  // lock; false when it ended or the bound passed first.
  bool WaitUntilHoldingLock(ProgramCopy& copy) {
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
  std::vector<std::string> environment_;
  int copies_ = 0;
};

}  // namespace

TEST(ProcessEntry, ASecondCopyEndsAtOnceWithZeroWhileTheFirstRuns) {
  ProgramFolder folder;
  auto first = folder.Start();
  ASSERT_TRUE(first->Started());
  ASSERT_TRUE(folder.WaitUntilHoldingLock(*first)) << first->Output();

  auto second = folder.Start();
  const auto secondEnding = second->Wait(60s);
  ASSERT_TRUE(secondEnding.has_value()) << "the second copy kept running";
  EXPECT_TRUE(secondEnding->exited);
  EXPECT_EQ(secondEnding->code, 0);
  EXPECT_EQ(second->Output(), "") << "the second copy shows and says nothing";

  EXPECT_FALSE(first->Wait(0ms).has_value()) << "the first copy keeps running";
  first->Terminate();
  ASSERT_TRUE(first->Wait(60s).has_value());

  // The lock goes with the process: the next copy runs.
  auto third = folder.Start();
  EXPECT_TRUE(folder.WaitUntilHoldingLock(*third)) << third->Output();
}
