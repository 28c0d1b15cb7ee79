#include "ProgramLock.h"

#include <thread>

namespace tessivar {

namespace {

// Short enough that the new program follows the old one without a noticeable
// gap, long enough not to busy the machine while the old one closes.
constexpr std::chrono::milliseconds kPollPause(100);

}  // namespace

std::unique_ptr<platform::SingleInstance> WaitForProgramLock(std::chrono::seconds limit,
                                                             const std::function<void()>& onBusy) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_ptr<platform::SingleInstance> lock =
      platform::SingleInstance::Acquire(kProgramLockName);
  if (lock == nullptr) onBusy();
  while (lock == nullptr && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPollPause);
    lock = platform::SingleInstance::Acquire(kProgramLockName);
  }
  return lock;
}

}  // namespace tessivar
