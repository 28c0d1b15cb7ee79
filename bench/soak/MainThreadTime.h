#pragma once

#include <time.h>

#include <chrono>

namespace tessivar {

using Millis = std::chrono::duration<double, std::milli>;

// The processor time the calling thread has used so far.
inline Millis ThreadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// A stretch of the main thread: on the clock, and in processor time, which
// a busy machine does not inflate.
struct Stretch {
  Millis wall{0};
  Millis cpu{0};
};

// The one of `a` and `b` that used more processor time.
inline Stretch Busier(const Stretch& a, const Stretch& b) {
  return b.cpu > a.cpu ? b : a;
}

}  // namespace tessivar
