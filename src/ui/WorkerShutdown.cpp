#include "ui/WorkerShutdown.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

#include "platform/Thread.h"

namespace tessivar {

namespace {

// A step a worker queues wakes nobody here: the wait looks for one this often.
constexpr std::chrono::milliseconds kStepLook{5};

}  // namespace

bool RunWorkerStepsUntil(const std::function<bool()>& finished, std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + bound;
  for (;;) {
    // Read first: a worker that ends after the look below still wakes the wait.
    const std::uint64_t endings = platform::Thread::Endings();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (finished()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= std::chrono::milliseconds::zero()) return false;
    platform::Thread::WaitForEnding(endings, std::min(left, kStepLook));
  }
}

}  // namespace tessivar
