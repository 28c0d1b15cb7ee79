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

std::chrono::milliseconds ShutdownDeadline::Left() const {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now());
  return std::max(left, std::chrono::milliseconds::zero());
}

bool RunWorkerStepsUntil(const std::function<bool()>& finished, const ShutdownDeadline& deadline) {
  for (;;) {
    // Read first: a worker that ends after the look below still wakes the wait.
    const std::uint64_t endings = platform::Thread::Endings();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (finished()) return true;
    const std::chrono::milliseconds left = deadline.Left();
    if (left == std::chrono::milliseconds::zero()) return false;
    platform::Thread::WaitForEnding(endings, std::min(left, kStepLook));
  }
}

std::vector<std::string> WorkersStillRunning(const ShutdownDeadline& deadline) {
  RunWorkerStepsUntil([] { return platform::Thread::Running().empty(); }, deadline);
  return platform::Thread::Running();
}

}  // namespace tessivar
