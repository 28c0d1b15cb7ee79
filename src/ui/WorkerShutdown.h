#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessivar {

// How long a shutdown waits for its stopped workers. Stopped, every worker
// ends within a fraction of a second, its transfer in hand included; the
// bound only keeps a worker stuck elsewhere from holding the shutdown for
// ever.
inline constexpr std::chrono::milliseconds kWorkerStopBound{3000};

// The one moment by which every worker of a shutdown is to have ended. A
// shutdown tells all its workers to stop first and then waits for each in
// turn against this same moment, so the waits never add up. Whoever holds
// workers (the window, each of its pages, the process entry) is handed it.
class ShutdownDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // kWorkerStopBound from now.
  ShutdownDeadline() : ShutdownDeadline(kWorkerStopBound) {}
  explicit ShutdownDeadline(std::chrono::milliseconds bound) : at_(Clock::now() + bound) {}

  // What is left of it; zero once it has passed.
  std::chrono::milliseconds Left() const;

 private:
  Clock::time_point at_;
};

// Sleeps until `finished` holds, running meanwhile the workers' synchronised
// steps that wait for the main thread: a stopped worker may be waiting for
// such a step (a stopped worker's step does nothing) and can only end once it
// has run. Wakes when a worker ends and looks for waiting steps every few
// milliseconds. False when the deadline passed first.
bool RunWorkerStepsUntil(const std::function<bool()>& finished, const ShutdownDeadline& deadline);

// Deletes a worker that has been asked to stop once it has ended, running the
// steps it waits for. One that has not ended by the deadline is left to end
// on its own and never deleted: stopped, its steps leave the window alone,
// and waiting on would hang the window. True when it was deleted.
template <class Worker>
bool DeleteWhenEnded(Worker* worker, const ShutdownDeadline& deadline = ShutdownDeadline()) {
  if (!RunWorkerStepsUntil([worker] { return worker->Finished(); }, deadline)) return false;
  delete worker;
  return true;
}

// Lets go of the worker in `held`, already asked to stop, as DeleteWhenEnded
// does. True when it was deleted, or when nothing was held.
template <class Worker, class Deleter>
bool JoinStopped(std::unique_ptr<Worker, Deleter>& held, const ShutdownDeadline& deadline) {
  return held == nullptr || DeleteWhenEnded(held.release(), deadline);
}

// The end of the process's shutdown, once its holders have let go of their
// workers: waits until no worker thread of the process runs any more,
// running the steps they wait for, and answers the names of those still
// running at the deadline.
std::vector<std::string> WorkersStillRunning(const ShutdownDeadline& deadline);

}  // namespace tessivar
