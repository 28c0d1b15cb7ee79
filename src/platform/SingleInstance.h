#pragma once

#include <memory>
#include <string>

namespace platform {

// A named lock that only one process of this user can hold at a time: an
// exclusive flock on "<name>.<uid>.lock" in $XDG_RUNTIME_DIR (else the
// temporary folder). The kernel releases it when the process ends; programs
// this process starts do not inherit it.
class SingleInstance {
 public:
  // nullptr when another process holds the lock. When the lock file cannot be
  // opened at all, the answer is an instance without a lock: that is no sign
  // of another copy.
  static std::unique_ptr<SingleInstance> Acquire(const std::string& name);
  // "<name>.<uid>.socket" beside the lock: where the holder can be reached.
  static std::string SocketPath(const std::string& name);
  ~SingleInstance();

  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  explicit SingleInstance(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform
