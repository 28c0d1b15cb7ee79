/*
 * Starts a program with its three standard streams on pipes and serves every bounded wait from one
 * poll loop. The constructor builds the pipes, spawns the child and opens a descriptor that turns
 * readable when the child ends. The reading and waiting methods each hand GatherUntil a condition;
 * it moves both outputs into their buffers and reaps the child along the way, so text that one
 * call gathers stays there for a later one. The exit code, once set, marks the pid as no longer
 * ours to signal or wait for.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "platform/ErrnoText.h"

extern char** environ;

namespace tessivar {

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as waiting without end. A remainder below
// one millisecond, say 0.4 ms, becomes 0.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// An entry without '=' counts as a name in whole, since substr then runs to the end.
std::string_view VariableName(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// Inherited entries whose name is overridden are dropped before the overrides go in: with "A=1"
// inherited and "A=2" given, the child sees only "A=2".
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const std::string& extra : overrides)
      replaced |= VariableName(text) == VariableName(extra);
    if (!replaced) merged.emplace_back(text);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

// The null-terminated array that posix_spawn expects. It points into `texts`, which must outlive
// it and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The spawn's file actions, destroyed when they go.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

ChildProcess::Descriptor& ChildProcess::Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Resetting to -1 makes a second call harmless, so the destructor may follow an explicit close
// without hitting a reused descriptor number.
void ChildProcess::Descriptor::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

ChildProcess::ChildProcess(const std::string& program, const Options& options) {
  // Every end closes on exec: the child keeps only the copies placed on 0, 1 and 2.
  const auto openPipe = [](Descriptor& readEnd, Descriptor& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    readEnd = Descriptor(ends[0]);
    writeEnd = Descriptor(ends[1]);
  };
  // The child's ends are locals so that this process drops them when the constructor returns. A
  // write end kept open here would hold off the end of the output for good.
  Descriptor childInput, childOutput, childErrors;
  openPipe(childInput, input_);
  openPipe(output_.pipe, childOutput);
  openPipe(errors_.pipe, childErrors);

  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.Get(), childInput.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(actions.Get(), childOutput.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.Get(), childErrors.Get(), STDERR_FILENO);
  if (!options.workingFolder.empty())
    posix_spawn_file_actions_addchdir_np(actions.Get(), options.workingFolder.c_str());

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> envp = MergedEnvironment(options.environment);
  // posix_spawn returns its error number instead of setting errno. Both pointer arrays are
  // temporaries that last until the call is over.
  const int failed = ::posix_spawn(&pid_, program.c_str(), actions.Get(), nullptr,
                                   Pointers(argv).data(), Pointers(envp).data());
  if (failed != 0)
    throw std::runtime_error("cannot start " + program + ": " + platform::ErrnoText(failed));

  process_ = Descriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  if (!process_.IsOpen()) {
    // Saved first, as the calls below may overwrite errno. They are needed here because a throwing
    // constructor never runs the destructor, which would leave the child running.
    const int error = errno;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("cannot watch " + program + ": " + platform::ErrnoText(error));
  }
}

ChildProcess::~ChildProcess() {
  if (!exitCode_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Called once the process descriptor is readable, so waitpid does not block. Closing that
// descriptor takes it out of the poll set, where it would otherwise report ready each round.
void ChildProcess::Reap() {
  int status = 0;
  const bool reaped = ::waitpid(pid_, &status, 0) == pid_;
  exitCode_ = reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  process_.Close();
}

bool ChildProcess::GatherUntil(const std::function<bool()>& done, Clock::time_point deadline) {
  for (;;) {
    if (done()) return true;
    // Rebuilt each round, since a stream or the process may have closed in the last one.
    std::vector<pollfd> watched;
    for (const Stream* stream : {&output_, &errors_})
      if (stream->pipe.IsOpen()) watched.push_back({stream->pipe.Get(), POLLIN, 0});
    if (process_.IsOpen()) watched.push_back({process_.Get(), POLLIN, 0});
    if (watched.empty()) return false;  // the child has ended and said all it will

    const int polled = ::poll(watched.data(), watched.size(), MillisecondsUntil(deadline));
    for (const pollfd& ready : watched) {
      // A failed poll, such as one interrupted by a signal, leaves nothing to read; the loop tries
      // again until the deadline.
      if (polled <= 0 || ready.revents == 0) continue;
      if (ready.fd == process_.Get()) {
        Reap();
        continue;
      }
      Stream& stream = ready.fd == output_.pipe.Get() ? output_ : errors_;
      char chunk[4096];
      const ssize_t got = ::read(ready.fd, chunk, sizeof chunk);
      // Zero bytes mean that every write end is closed. An interrupted read keeps the pipe open
      // for the next round.
      if (got > 0)
        stream.gathered.append(chunk, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR)
        stream.pipe.Close();
    }
    // The clock is checked as well because a child that keeps writing never lets poll time out.
    if (polled == 0 || Clock::now() >= deadline) return done();
  }
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  std::string& output = output_.gathered;
  // On failure a partial line stays gathered for a later read. With "ab\ncd" gathered, this call
  // returns "ab" and leaves "cd".
  if (!GatherUntil([&] { return output.find('\n') != std::string::npos; }, Clock::now() + timeout))
    return std::nullopt;
  const std::size_t newline = output.find('\n');
  std::string line = output.substr(0, newline);
  output.erase(0, newline + 1);
  return line;
}

std::optional<std::string> ChildProcess::ReadToEnd(std::chrono::milliseconds timeout) {
  if (!GatherUntil([this] { return !output_.pipe.IsOpen(); }, Clock::now() + timeout))
    return std::nullopt;
  return std::exchange(output_.gathered, {});
}

void ChildProcess::CloseInput() {
  input_.Close();
}

void ChildProcess::Signal(int signal) const {
  // After reaping, the system may give the pid to another process, so nothing is sent.
  if (!exitCode_) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  GatherUntil([this] { return exitCode_.has_value(); }, Clock::now() + timeout);
  return exitCode_;
}

std::optional<ChildProcess::Ended> ChildProcess::Finish(std::chrono::milliseconds timeout) {
  // Exit alone is not enough: output may still sit in the pipes, or a process the child started
  // may hold them open.
  const bool ended = GatherUntil(
      [this] { return !output_.pipe.IsOpen() && !errors_.pipe.IsOpen() && exitCode_.has_value(); },
      Clock::now() + timeout);
  if (!ended) return std::nullopt;
  return Ended{*exitCode_, std::exchange(output_.gathered, {}),
               std::exchange(errors_.gathered, {})};
}

ChildProcess::Ended RunProgram(const std::string& program, const ChildProcess::Options& options) {
  ChildProcess child(program, options);
  child.CloseInput();
  std::optional<ChildProcess::Ended> ended = child.Finish(std::chrono::minutes(1));
  if (!ended) throw std::runtime_error(program + " did not end within a minute");
  return *std::move(ended);
}

}  // namespace testsupport

}  // namespace tessivar
