#pragma once

#include <chrono>
#include <mutex>
#include <ostream>
#include <string_view>

namespace tessivar {

// One line per answered request: local time, method, path, status, user
// agent. Lines of different connection threads never interleave.
class RequestLog {
 public:
  explicit RequestLog(std::ostream& out) : out_(out) {}

  void Write(std::chrono::system_clock::time_point time, std::string_view method,
             std::string_view path, int status, std::string_view userAgent);

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

}  // namespace tessivar
