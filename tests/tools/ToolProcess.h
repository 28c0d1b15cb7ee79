#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// One of the tools run as a child process, its standard output and error on
// pipes and its input from /dev/null. A child still running when the object
// goes is killed and reaped.
class ToolProcess {
 public:
  struct Ended {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string output;
    std::string errors;
  };

  ToolProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // The next line of standard output (without its "\n"); nothing when the
  // output ended or the time-out passed first.
  std::optional<std::string> ReadOutputLine(std::chrono::milliseconds timeout);
  void Signal(int signal) const;
  // Reads both outputs to their end and waits for the exit; nothing when the
  // time-out passed first.
  std::optional<Ended> Finish(std::chrono::milliseconds timeout);

 private:
  struct Stream {
    int fd = -1;
    std::string buffered;
  };
  // Reads what either stream has; false when both ended or the deadline passed.
  bool ReadMore(std::chrono::steady_clock::time_point deadline);
  std::optional<int> WaitForExit(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  Stream output_;
  Stream errors_;
};

// Runs a tool to its end (within a minute) and hands back what it said.
ToolProcess::Ended RunTool(const std::string& program, const std::vector<std::string>& arguments);
