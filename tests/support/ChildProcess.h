#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessivar {

namespace testsupport {

// A program run by a test. Its standard input is a pipe that the test ends
// with CloseInput(); its standard output and error are gathered from pipes.
// Every wait is bounded and gathers what the child writes meanwhile, so a
// talkative child never blocks on a full pipe. A child still running when the
// object goes is killed and reaped.
class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> arguments{};
    // "NAME=value" entries added to, or replacing, the test's own environment.
    std::vector<std::string> environment{};
    // Where the child starts; empty keeps the test's own working folder.
    std::filesystem::path workingFolder{};
  };

  struct Ended {
    int exitCode = -1;  // -1 when a signal ended it
    std::string output;
    std::string errors;
  };

  ChildProcess(const std::string& program, const Options& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // Standard output and error gathered so far and not yet taken by a read.
  const std::string& Output() const { return output_.gathered; }
  const std::string& Errors() const { return errors_.gathered; }

  // The next line of standard output (without its "\n"); nothing when the
  // output ended or the time-out passed first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Standard output up to its end; nothing when the time-out passed first.
  std::optional<std::string> ReadToEnd(std::chrono::milliseconds timeout);
  // Ends the child's input, which tells a program reading it to finish.
  void CloseInput();
  void Signal(int signal) const;
  // The exit code once the child has ended (-1 when a signal ended it);
  // nothing while it still runs after the time-out.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // Both outputs to their end and the exit; nothing when the time-out passed
  // first.
  std::optional<Ended> Finish(std::chrono::milliseconds timeout);

 private:
  // An open file descriptor, closed when it goes.
  class Descriptor {
   public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

   private:
    int fd_ = -1;
  };

  struct Stream {
    Descriptor pipe;
    std::string gathered;
  };

  // Gathers output and the exit until `done` answers true or the deadline
  // passes; answers what `done` answers then.
  bool GatherUntil(const std::function<bool()>& done,
                   std::chrono::steady_clock::time_point deadline);
  void Reap();

  pid_t pid_ = -1;
  std::optional<int> exitCode_;  // set once the child is reaped
  Descriptor process_;           // readable once the child has ended
  Descriptor input_;
  Stream output_;
  Stream errors_;
};

// Runs `program` to its end (within a minute) with its input already ended and
// hands back what it said; throws when it does not end in time.
ChildProcess::Ended RunProgram(const std::string& program, const ChildProcess::Options& options);

}  // namespace testsupport

}  // namespace tessivar
