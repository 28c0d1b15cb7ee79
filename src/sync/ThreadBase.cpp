/*
 * Keeps only the newest task, under a lock, then flags and signals it for the worker to copy out.
 */
#include "sync/ThreadBase.h"

#include "app/Environment.h"

namespace tessivar {

ThreadBase::ThreadBase() : platform::Thread(/*freeOnTerminate=*/false, platform::kSyncLog) {}

void ThreadBase::AssignTask(const std::string& catalog, const std::string& table,
                            const std::string& t1, const std::string& t2, const std::string& t3) {
  FBusy = true;
  {
    std::lock_guard lock(taskMutex_);
    // A bare file name is a catalogue in the data folder.
    task_.catalog = catalog.find('/') == std::string::npos ? DataFolder() + catalog : catalog;
    task_.table = table;
    task_.t1 = t1;
    task_.t2 = t2;
    task_.t3 = t3;
  }
  // Raised after the fields are stored, so a worker that sees it takes this task or a newer one.
  FTaskPending = true;
  // Before a subclass creates the event, only the flag records the task.
  if (FWakeEvent) FWakeEvent->Set();
}

Task ThreadBase::TakeTask() const {
  std::lock_guard lock(taskMutex_);
  return task_;
}

}  // namespace tessivar
