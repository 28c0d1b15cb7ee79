/*
 * Keeps the low 32 bits of the steady clock's milliseconds, so 4294967296 ms reads as 0.
 */
#include "platform/TickCount.h"

#include <chrono>

namespace platform {

std::uint32_t TickCount() {
  auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

}  // namespace platform
