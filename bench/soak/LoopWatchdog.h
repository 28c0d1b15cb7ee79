#pragma once

#include <QTimer>

#include <algorithm>
#include <chrono>

#include "MainThreadTime.h"

namespace tessivar {

// A short timer on the event loop. Whatever runs between two of its rounds
// held the loop: the stretch with the most main-thread processor time is the
// most work the loop did without answering. Nested loops (an animation waits
// in one) serve it too, so a handler's stretches are seen one by one.
class LoopWatchdog {
 public:
  LoopWatchdog();
  LoopWatchdog(const LoopWatchdog&) = delete;
  LoopWatchdog& operator=(const LoopWatchdog&) = delete;

  // The busiest stretch, and the longest on the clock (a busy machine
  // lengthens it with time the thread waited for a processor).
  Stretch Busiest() const { return Busier(busiest_, Current()); }
  Millis LongestWall() const { return std::max(longestWall_, Current().wall); }
  // When the busiest stretch ended, counted from the watchdog's start.
  std::chrono::duration<double> BusiestEnded() const { return busiestEnded_ - started_; }
  // Stretches with more than one frame (at 60 Hz) of processor time.
  int HoldsOverAFrame() const { return overAFrame_; }

  // Starts watching one piece of work; LongestSinceMark is then its busiest
  // stretch, the one running now included.
  void Mark() { sinceMark_ = {}; }
  Stretch LongestSinceMark() const { return Busier(sinceMark_, Current()); }

 private:
  // The stretch since the last round.
  Stretch Current() const;
  void Round();

  QTimer timer_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastWall_;
  Millis lastCpu_;
  Stretch busiest_;
  std::chrono::steady_clock::time_point busiestEnded_;
  Millis longestWall_{0};
  Stretch sinceMark_;
  int overAFrame_ = 0;
};

}  // namespace tessivar
