#include "support/QueueDispatcher.h"

#include <utility>

namespace tessivar {

namespace testsupport {

QueueDispatcher::QueueDispatcher() {
  platform::InstallMainThreadDispatcher(this);
}

QueueDispatcher::~QueueDispatcher() {
  platform::InstallMainThreadDispatcher(nullptr);
}

void QueueDispatcher::RunOnMainThreadAndWait(const std::function<void()>& step) {
  bool finished = false;
  std::unique_lock lock(mutex_);
  queue_.push_back({step, &finished});
  changed_.notify_all();
  changed_.wait(lock, [&] { return finished; });
}

void QueueDispatcher::PostToMainThread(std::function<void()> step) {
  const std::lock_guard lock(mutex_);
  queue_.push_back({std::move(step), nullptr});
  changed_.notify_all();
}

bool QueueDispatcher::RunUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::unique_lock lock(mutex_);
    // Wake at least every few milliseconds: `done` may turn true without a step.
    if (!changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue_.empty(); }))
      continue;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job.step();
    // What the step captured goes before its worker hears that it ran.
    job.step = nullptr;
    lock.lock();
    if (job.finished != nullptr) *job.finished = true;
    changed_.notify_all();
  }
  return true;
}

}  // namespace testsupport

}  // namespace tessivar
