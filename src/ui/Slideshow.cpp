#include "ui/Slideshow.h"

#include <algorithm>
#include <limits>

namespace tessivar {

Slideshow::Slideshow(TickSource ticks, std::function<void()> step,
                     std::function<void()> runningChanged)
    : FTicks(std::move(ticks)), FStep(std::move(step)), FRunningChanged(std::move(runningChanged)) {
  FTimer.setSingleShot(true);
  QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] { Tick(); });
}

void Slideshow::Start(std::chrono::milliseconds interval) {
  // Kept within what a wrapping tick count can tell apart.
  constexpr std::int64_t kLongest = std::numeric_limits<std::int32_t>::max();
  FInterval = static_cast<std::uint32_t>(std::clamp<std::int64_t>(interval.count(), 1, kLongest));
  ScheduleNext();
  SetRunning(true);
}

void Slideshow::Stop() {
  FTimer.stop();
  SetRunning(false);
}

void Slideshow::SetRunning(bool running) {
  if (FRunning == running) return;
  FRunning = running;
  if (FRunningChanged) FRunningChanged();
}

void Slideshow::Tick() {
  if (!FRunning) return;
  const auto left = static_cast<std::int32_t>(FDue - FTicks());
  if (left > 0) {
    FTimer.start(left);
    return;
  }
  // No wake-up while the picture slides in: the next one is set when it is there.
  FTimer.stop();
  FStep();
  if (FRunning) ScheduleNext();
}

void Slideshow::ScheduleNext() {
  FDue = FTicks() + FInterval;
  FTimer.start(static_cast<int>(FInterval));
}

}  // namespace tessivar
