/*
 * Starts a program with its standard input and output on pipes and reads what it prints under a
 * deadline. The constructor spawns the child and keeps the parent's two pipe ends; ReadLine and
 * ReadToEnd both pull bytes through ReadMore into buffered_, so output read past one line waits
 * there for the next call. Wait reaps the child and sets pid_ to -1, which keeps the destructor
 * from killing or reaping it again.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace {

// A deadline already passed gives 0, not a negative number, which poll would take as "wait without
// limit".
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Names are compared with their "=" included: an override "LANG=C" drops "LANG=en_US.UTF-8" but
// keeps "LANGUAGE=de".
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    bool replaced = false;
    for (const std::string& extra : overrides)
      replaced |= text.substr(0, text.find('=') + 1) == extra.substr(0, extra.find('=') + 1);
    if (!replaced) merged.emplace_back(text);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged while they
// are used; the closing null ends the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
  int toChild[2];
  int fromChild[2];
  // Close-on-exec leaves the child only the dup2 copies made below. If it also inherited
  // toChild[1], it would hold its own input open and never see the end after CloseInput.
  if (::pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = MergedEnvironment(environment);
  int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, Pointers(argv).data(),
                             Pointers(envp).data());
  // The child's ends are closed here too: while the parent held fromChild[1], reading output_
  // would never reach its end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
  if (failed != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) ::close(input_);
  if (output_ >= 0) ::close(output_);
}

bool ChildProcess::ReadMore(std::chrono::steady_clock::time_point deadline) {
  if (outputEnded_) return false;
  pollfd ready{output_, POLLIN, 0};
  // A time-out leaves outputEnded_ false, which is how ReadToEnd tells it from the end of the
  // output.
  int polled = ::poll(&ready, 1, MillisecondsUntil(deadline));
  if (polled <= 0) return false;
  char chunk[4096];
  ssize_t got = ::read(output_, chunk, sizeof chunk);
  if (got <= 0) {
    outputEnded_ = true;
    return false;
  }
  buffered_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t newline;
  // The buffer is searched before the pipe is read. A last line without "\n" is not returned here
  // but stays buffered for ReadToEnd.
  while ((newline = buffered_.find('\n')) == std::string::npos)
    if (!ReadMore(deadline)) return std::nullopt;
  std::string line = buffered_.substr(0, newline);
  buffered_.erase(0, newline + 1);
  return line;
}

std::optional<std::string> ChildProcess::ReadToEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (ReadMore(deadline)) {
  }
  if (!outputEnded_) return std::nullopt;
  return std::exchange(buffered_, {});
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  // A pidfd becomes readable when the child ends, so poll can put a time limit on the wait, which
  // waitpid cannot.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd < 0) return std::nullopt;
  pollfd ended{pidfd, POLLIN, 0};
  int polled = ::poll(&ended, 1, static_cast<int>(timeout.count()));
  ::close(pidfd);
  if (polled <= 0) return std::nullopt;
  int status = 0;
  if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  pid_ = -1;
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}
