#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tessivar {

namespace testsupport {

// Waits for `condition` to hold, checking it between yields, for at most
// `bound`; answers whether it held. For conditions another thread makes true.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::steady_clock::duration bound = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace testsupport

}  // namespace tessivar
