/*
 * Measures how long the event loop goes unserved: a 5 ms timer calls Round, which folds the time
 * since the previous round into the running maxima, then restarts both clocks.
 */
#include "LoopWatchdog.h"

namespace tessivar {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(5);
constexpr Millis kFrame{1000.0 / 60};

}  // namespace

LoopWatchdog::LoopWatchdog()
    : started_(std::chrono::steady_clock::now()),
      lastWall_(started_),
      lastCpu_(ThreadCpuTime()),
      busiestEnded_(started_) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kInterval);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Round(); });
  timer_.start();
}

// Read 2 ms after a round, wall is -3 ms; LongestWall's maximum, which starts from zero, hides
// that.
Stretch LoopWatchdog::Current() const {
  // The timer's own wait is no hold.
  return {Millis(std::chrono::steady_clock::now() - lastWall_) - kInterval,
          ThreadCpuTime() - lastCpu_};
}

void LoopWatchdog::Round() {
  const Stretch stretch = Current();
  if (stretch.cpu > busiest_.cpu) {
    busiest_ = stretch;
    busiestEnded_ = std::chrono::steady_clock::now();
  }
  longestWall_ = std::max(longestWall_, stretch.wall);
  sinceMark_ = Busier(sinceMark_, stretch);
  if (stretch.cpu > kFrame) ++overAFrame_;
  lastWall_ = std::chrono::steady_clock::now();
  lastCpu_ = ThreadCpuTime();
}

}  // namespace tessivar
