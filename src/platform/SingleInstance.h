#pragma once

#include <memory>
#include <string>

namespace platform {

// A named lock that only one process of this user can hold at a time: an
// exclusive flock on "<name>.<uid>.lock" in $XDG_RUNTIME_DIR (else the
// temporary folder). The kernel releases it when the process ends.
class SingleInstance {
 public:
  // nullptr when another process holds the lock.
  static std::unique_ptr<SingleInstance> Acquire(const std::string& name);
  ~SingleInstance();

 private:
  explicit SingleInstance(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform
