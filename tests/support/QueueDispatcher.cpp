#include "support/QueueDispatcher.h"

namespace tessivar {

namespace testsupport {

QueueDispatcher::QueueDispatcher() {
  platform::InstallMainThreadDispatcher(this);
}

QueueDispatcher::~QueueDispatcher() {
  platform::InstallMainThreadDispatcher(nullptr);
}

void QueueDispatcher::RunOnMainThreadAndWait(const std::function<void()>& step) {
  Job job{step};
  std::unique_lock lock(mutex_);
  queue_.push_back(&job);
  changed_.notify_all();
  changed_.wait(lock, [&] { return job.finished; });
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
    Job* job = queue_.front();
    queue_.pop_front();
    lock.unlock();
    job->step();
    lock.lock();
    job->finished = true;
    changed_.notify_all();
  }
  return true;
}

}  // namespace testsupport

}  // namespace tessivar
