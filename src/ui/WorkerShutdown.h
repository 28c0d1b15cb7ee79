#pragma once

#include <chrono>
#include <functional>

namespace tessivar {

// How long the window waits for a stopped worker. Stopped, every worker ends
// within a fraction of a second, its transfer in hand included; the bound
// only keeps a worker stuck elsewhere from holding the window for ever.
inline constexpr std::chrono::milliseconds kWorkerStopBound{3000};

// Sleeps until `finished` holds, running meanwhile the workers' synchronised
// steps that wait for the main thread: a stopped worker may be waiting for
// such a step (a stopped worker's step does nothing) and can only end once it
// has run. Wakes when a worker ends and looks for waiting steps every few
// milliseconds. False when `bound` passed first.
bool RunWorkerStepsUntil(const std::function<bool()>& finished,
                         std::chrono::milliseconds bound = kWorkerStopBound);

// Deletes a worker that has been asked to stop once it has ended, running the
// steps it waits for. One that has not ended within kWorkerStopBound is left
// to end on its own and never deleted: stopped, its steps leave the window
// alone, and waiting on would hang the window.
template <class Worker>
void DeleteWhenEnded(Worker* worker) {
  if (RunWorkerStepsUntil([worker] { return worker->Finished(); })) delete worker;
}

}  // namespace tessivar
