#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tessivar {

// A few worker threads that run the jobs posted to them, oldest first, at
// most one job per worker at a time: many jobs share a few threads instead of
// a thread each. A job stops by its own means (a cut window link, a stop
// flag); the queue only stops handing out jobs.
class WorkQueue {
 public:
  using Job = std::function<void()>;

  // Starts `workers` threads (at least one).
  explicit WorkQueue(int workers);
  // Stops the queue and waits for its workers: ask each job in hand to stop
  // first, or this waits for it to finish.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Queues `job`; once the queue is stopped the job is dropped at once. A job
  // that fails with an exception ends, its worker goes on.
  void Post(Job job);
  // Drops every job not begun (each destroyed here, on the calling thread)
  // and lets every worker end once its job in hand returns.
  void Stop();
  // True once every worker has ended.
  bool Finished() const;

 private:
  class Worker;

  // The workers' next job, or nothing once the queue stops.
  std::optional<Job> NextJob();
  void WorkerEnded();

  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<Job> FJobs;
  bool FStopping = false;
  int FEndedWorkers = 0;
  // After what they use: the workers are joined before it goes.
  std::vector<std::unique_ptr<Worker>> FWorkers;
};

}  // namespace tessivar
