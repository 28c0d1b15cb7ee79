#pragma once

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

namespace tessivar {

// Steps through pictures at a fixed interval while it runs. Time is read from
// a tick count (milliseconds, wrapping at 32 bits) that the owner gives, so a
// test can own the clock; the timer only wakes the show up, and a wake-up
// before the step is due waits on for what is left. The interval is counted
// from the end of a step: a picture that takes long to slide in still stays
// its whole interval.
class Slideshow {
 public:
  using TickSource = std::function<std::uint32_t()>;

  // `step` shows the next picture; it may stop the show. `runningChanged`
  // follows every start and stop that changes whether it runs.
  Slideshow(TickSource ticks, std::function<void()> step,
            std::function<void()> runningChanged = {});

  bool Running() const { return FRunning; }
  // The first step comes one interval from now; a running show starts over.
  void Start(std::chrono::milliseconds interval);
  void Stop();
  // Takes the step when it is due. The timer calls it; so may a test that
  // moved its clock on.
  void Tick();

 private:
  // Wakes the show up when the next step is due.
  void ScheduleNext();
  void SetRunning(bool running);

  TickSource FTicks;
  std::function<void()> FStep;
  std::function<void()> FRunningChanged;
  QTimer FTimer;
  bool FRunning = false;
  std::uint32_t FInterval = 0;
  std::uint32_t FDue = 0;
};

}  // namespace tessivar
