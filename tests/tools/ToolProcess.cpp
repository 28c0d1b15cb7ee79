/*
 * Starts a tool with posix_spawn and collects its output and errors through two pipes. ReadMore is
 * the one place that reads them, filling both buffers whichever stream the caller wants, so a tool
 * that writes much to one cannot block while the other is awaited. A stream's `fd` of -1 means it
 * has ended, and a `pid_` of -1 means there is no child left to signal or reap.
 */
#include "tools/ToolProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

// Never negative, since poll would take that as waiting without limit.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& arguments) {
  int outputPipe[2];
  int errorPipe[2];
  // Close-on-exec keeps the pipe ends out of this child and others started meanwhile; a stray
  // write end would hold back end of file. The copies dup2 makes in the child stay open.
  if (::pipe2(outputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    ::close(outputPipe[0]);
    ::close(outputPipe[1]);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);

  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // `texts` is complete by now; growing it later could move the strings and leave these pointers
  // dangling.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent's write ends are closed next. While they were open, reading would never reach end
  // of file and Finish would always time out.
  posix_spawn_file_actions_destroy(&actions);
  ::close(outputPipe[1]);
  ::close(errorPipe[1]);
  output_.fd = outputPipe[0];
  errors_.fd = errorPipe[0];
  if (failed != 0) {
    // The destructor does not run when a constructor throws, so both read ends are closed here.
    pid_ = -1;
    ::close(output_.fd);
    ::close(errors_.fd);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
  }
}

ToolProcess::~ToolProcess() {
  // The check matters: kill with -1 would signal every process the user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (const Stream* stream : {&output_, &errors_})
    if (stream->fd >= 0) ::close(stream->fd);
}

bool ToolProcess::ReadMore(std::chrono::steady_clock::time_point deadline) {
  std::vector<pollfd> open;
  std::vector<Stream*> streams;
  for (Stream* stream : {&output_, &errors_}) {
    if (stream->fd < 0) continue;
    open.push_back({stream->fd, POLLIN, 0});
    streams.push_back(stream);
  }
  if (open.empty()) return false;
  if (::poll(open.data(), open.size(), MillisecondsUntil(deadline)) <= 0) return false;
  for (std::size_t i = 0; i < open.size(); ++i) {
    // Tests for more than POLLIN, as a closed write end may report only POLLHUP; the read then
    // returns 0 and ends the stream.
    if (open[i].revents == 0) continue;
    char chunk[4096];
    const ssize_t got = ::read(open[i].fd, chunk, sizeof chunk);
    if (got <= 0) {
      ::close(streams[i]->fd);
      streams[i]->fd = -1;
    } else {
      streams[i]->buffered.append(chunk, static_cast<std::size_t>(got));
    }
  }
  return true;
}

std::optional<std::string> ToolProcess::ReadOutputLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t newline;
  // Searches the buffer before reading, so lines already received are still handed out after the
  // stream ended. With "a\nb" buffered, the call returns "a" and keeps "b", which waits for its
  // newline.
  while ((newline = output_.buffered.find('\n')) == std::string::npos)
    if (output_.fd < 0 || !ReadMore(deadline)) return std::nullopt;
  std::string line = output_.buffered.substr(0, newline);
  output_.buffered.erase(0, newline + 1);
  return line;
}

void ToolProcess::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

std::optional<int> ToolProcess::WaitForExit(std::chrono::steady_clock::time_point deadline) {
  // A pidfd turns readable when the process ends, which gives the wait a time limit that waitpid
  // lacks.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd < 0) return std::nullopt;
  pollfd ended{pidfd, POLLIN, 0};
  const int polled = ::poll(&ended, 1, MillisecondsUntil(deadline));
  ::close(pidfd);
  int status = 0;
  if (polled <= 0 || ::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  // Once reaped, the number may be given to another process, so Signal and the destructor must not
  // use it.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<ToolProcess::Ended> ToolProcess::Finish(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (ReadMore(deadline)) {
  }
  // ReadMore also returns false on a time-out; a stream still open tells that apart from the end
  // of both.
  if (output_.fd >= 0 || errors_.fd >= 0) return std::nullopt;
  const std::optional<int> exitCode = WaitForExit(deadline);
  if (!exitCode) return std::nullopt;
  // Holds only what ReadOutputLine has not taken before.
  return Ended{*exitCode, std::move(output_.buffered), std::move(errors_.buffered)};
}

ToolProcess::Ended RunTool(const std::string& program, const std::vector<std::string>& arguments) {
  ToolProcess tool(program, arguments);
  std::optional<ToolProcess::Ended> ended = tool.Finish(std::chrono::minutes(1));
  if (!ended) throw std::runtime_error(program + " did not end within a minute");
  return *std::move(ended);
}
