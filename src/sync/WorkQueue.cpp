#include "sync/WorkQueue.h"

#include <algorithm>
#include <utility>

#include "platform/ExceptionText.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/Thread.h"

namespace tessivar {

class WorkQueue::Worker final : public platform::Thread {
 public:
  explicit Worker(WorkQueue& queue)
      : platform::Thread(/*freeOnTerminate=*/false, platform::kSyncLog), queue_(queue) {}
  // The queue joins its workers before they go: Execute never runs on a
  // half-destroyed worker.
  ~Worker() override = default;

 protected:
  void Execute() override {
    while (std::optional<Job> job = queue_.NextJob()) {
      try {
        (*job)();
      } catch (...) {
        // One failed job must not take the queue's later jobs with it.
        platform::LogWarning(platform::kSyncLog,
                             "a queued job failed: " + platform::CurrentExceptionText());
      }
    }
    queue_.WorkerEnded();
  }

 private:
  WorkQueue& queue_;
};

WorkQueue::WorkQueue(int workers) {
  const int count = std::max(workers, 1);
  for (int i = 0; i < count; ++i) FWorkers.push_back(std::make_unique<Worker>(*this));
  for (const auto& worker : FWorkers) worker->Start();
}

WorkQueue::~WorkQueue() {
  Stop();
  for (const auto& worker : FWorkers) worker->WaitFor();
}

void WorkQueue::Post(Job job) {
  {
    std::lock_guard lock(FMutex);
    if (!FStopping) {
      FJobs.push_back(std::move(job));
      FChanged.notify_one();
      return;
    }
  }
  // Dropped outside the lock: what a job leaves behind may post again.
  job = nullptr;
}

void WorkQueue::Stop() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(FMutex);
    FStopping = true;
    dropped.swap(FJobs);
  }
  FChanged.notify_all();
  // `dropped` goes here, outside the lock, for the same reason as in Post.
}

bool WorkQueue::Finished() const {
  std::lock_guard lock(FMutex);
  return FEndedWorkers == static_cast<int>(FWorkers.size());
}

std::optional<WorkQueue::Job> WorkQueue::NextJob() {
  std::unique_lock lock(FMutex);
  FChanged.wait(lock, [this] { return FStopping || !FJobs.empty(); });
  if (FStopping) return std::nullopt;
  Job job = std::move(FJobs.front());
  FJobs.pop_front();
  return job;
}

void WorkQueue::WorkerEnded() {
  std::lock_guard lock(FMutex);
  ++FEndedWorkers;
}

}  // namespace tessivar
