#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Event.h"
#include "platform/Thread.h"
#include "sync/Task.h"

namespace tessivar {

// Base of the scheduler and the picture fetchers: a task handed over from
// another thread by AssignTask, which wakes the worker.
class ThreadBase : public platform::Thread {
 public:
  ThreadBase();

  // Hands over a new task and wakes the worker; callable from any thread, also
  // while the worker is busy: the newest task replaces the last one.
  virtual void AssignTask(const std::string& catalog, const std::string& table,
                          const std::string& t1, const std::string& t2, const std::string& t3);

  bool Busy() const { return FBusy; }

 protected:
  // One consistent copy of the task fields: AssignTask can never tear them.
  Task TakeTask() const;

  std::atomic<bool> FTaskPending{false};
  // Created by each subclass in its constructor (manual reset, unsignalled).
  std::unique_ptr<platform::Event> FWakeEvent;
  std::atomic<bool> FBusy{false};

 private:
  mutable std::mutex taskMutex_;
  Task task_;  // FTaskCatalog, FTaskTable, FTaskT1, FTaskT2, FTaskT3
};

}  // namespace tessivar
