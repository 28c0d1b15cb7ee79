#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program run by a test, its standard input and output on pipes. A child
// still running when the object goes is killed and reaped.
class ChildProcess {
 public:
  // `environment` entries ("NAME=value") are added to, or replace, the test's own.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of output (without its "\n"); nothing when the output ended
  // or the time-out passed first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // All output up to its end; nothing when the time-out passed first.
  std::optional<std::string> ReadToEnd(std::chrono::milliseconds timeout);
  // Ends the child's input, which tells the test programs to exit.
  void CloseInput();
  // The exit code once the child has ended; nothing when the time-out passed
  // first or it did not exit normally.
  std::optional<int> Wait(std::chrono::milliseconds timeout);

 private:
  // Reads what is there; false when the output ended or the deadline passed.
  bool ReadMore(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool outputEnded_ = false;
  std::string buffered_;
};
