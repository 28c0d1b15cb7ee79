/*
 * Checks how a task travels from AssignTask on the test's thread to a worker's own thread. A small
 * ThreadBase subclass waits on its wake event, takes the pending task and keeps a copy under a
 * mutex, which the tests read back once the worker is no longer busy.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "app/Environment.h"
#include "support/WaitFor.h"
#include "sync/ThreadBase.h"

namespace tessivar {

namespace {

using testsupport::WaitFor;

// A worker that takes each task it is woken for and records it.
class RecordingWorker : public ThreadBase {
 public:
  RecordingWorker() {
    FWakeEvent = std::make_unique<platform::Event>(platform::Event::Mode::ManualReset);
  }
  ~RecordingWorker() override {
    // The flag has to be up before the event is set: a worker woken first could find itself not
    // terminated and go back to waiting.
    Terminate();
    FWakeEvent->Set();
    WaitFor();
  }

  Task Seen() {
    std::lock_guard lock(seenMutex_);
    return seen_;
  }
  int TasksTaken() const { return tasksTaken_; }

  using ThreadBase::FTaskPending;

 protected:
  void Execute() override {
    while (!Terminated()) {
      FWakeEvent->Wait();
      if (Terminated()) break;
      Task task = TakeTask();
      FTaskPending = false;
      {
        std::lock_guard lock(seenMutex_);
        seen_ = task;
      }
      ++tasksTaken_;
      FWakeEvent->Reset();
      // Cleared last, so a test that sees the worker idle also sees the recorded task and the new
      // count.
      FBusy = false;
    }
  }

 private:
  std::mutex seenMutex_;
  Task seen_;
  std::atomic<int> tasksTaken_{0};
};

}  // namespace

TEST(ThreadBase, CompletesABareCatalogueNameWithTheApplicationFolder) {
  AppFolder = "/opt/tessivar/";
  const struct {
    const char* given;
    const char* stored;
  } cases[] = {
      {"b1.db", "/opt/tessivar/b1.db"},
      {"/data/b1.db", "/data/b1.db"},
  };
  for (const auto& c : cases) {
    RecordingWorker worker;
    worker.Start();
    worker.AssignTask(c.given, "pic_new", "T1", "T2", "");
    ASSERT_TRUE(WaitFor([&] { return !worker.Busy(); }));
    EXPECT_EQ(worker.Seen().catalog, c.stored);
    EXPECT_EQ(worker.Seen().table, "pic_new");
    EXPECT_EQ(worker.Seen().t2, "T2");
  }
}

TEST(ThreadBase, ASecondTaskBeforeTheWorkerWakesReplacesTheFirst) {
  RecordingWorker worker;  // not started yet: it cannot wake in between
  worker.AssignTask("/a.db", "pic_new", "first", "", "");
  worker.AssignTask("/b.db", "pic_new", "second", "", "");
  worker.Start();
  // The count is part of the condition so that the wait cannot end before the worker has taken
  // anything.
  ASSERT_TRUE(WaitFor([&] { return worker.TasksTaken() >= 1 && !worker.Busy(); }));
  EXPECT_EQ(worker.TasksTaken(), 1);
  EXPECT_EQ(worker.Seen().t1, "second");
  EXPECT_EQ(worker.Seen().catalog, "/b.db");
}

TEST(ThreadBase, RacingAssignmentsNeverTearATask) {
  RecordingWorker worker;
  worker.Start();
  std::atomic<bool> torn{false};
  std::thread reader([&] {
    for (int i = 0; i < 20000 && !torn; ++i) {
      const Task task = worker.Seen();
      // Every task is written with all its fields derived from one number.
      if (!task.t1.empty() &&
          (task.t2 != task.t1 + "-2" || task.t3 != task.t1 + "-3" || task.catalog != "/" + task.t1))
        torn = true;
    }
  });
  for (int i = 0; i < 20000; ++i) {
    const std::string n = std::to_string(i);
    worker.AssignTask("/" + n, "pic_new", n, n + "-2", n + "-3");
  }
  reader.join();
  EXPECT_FALSE(torn);
}

}  // namespace tessivar
