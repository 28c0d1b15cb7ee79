#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MainFormTestSupport.h"
#include "platform/Synchronize.h"
#include "ui/QtMainThreadDispatcher.h"

namespace tessivar {

namespace {

using uitest::RunLoopUntil;

// What one synchronised step saw, written by the worker thread.
struct StepRun {
  std::atomic<bool> ranOnGuiThread{false};
  std::atomic<bool> workerWaitedDuringStep{false};
  std::atomic<bool> workerReturned{false};
  std::atomic<bool> stepFinishedBeforeReturn{false};
};

TEST(QtMainThreadDispatcher, WorkerStepRunsOnTheGuiThreadWhileTheWorkerWaits) {
  QtMainThreadDispatcher dispatcher;
  StepRun run;
  std::atomic<bool> stepFinished{false};
  std::thread worker([&] {
    platform::Synchronize([&] {
      run.ranOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
      // Still false here if the worker is held, as it sets workerReturned only after Synchronize
      // comes back.
      run.workerWaitedDuringStep = !run.workerReturned;
      stepFinished = true;
    });
    // Copied right after the call: a Synchronize that merely queued the step could leave this
    // false.
    run.stepFinishedBeforeReturn = stepFinished.load();
    run.workerReturned = true;
  });
  const bool returned = RunLoopUntil([&] { return run.workerReturned.load(); });
  worker.join();

  ASSERT_TRUE(returned);
  EXPECT_TRUE(run.ranOnGuiThread);
  EXPECT_TRUE(run.workerWaitedDuringStep);
  EXPECT_TRUE(run.stepFinishedBeforeReturn);
}

// Several workers at once: every step runs, one at a time, on the GUI thread.
TEST(QtMainThreadDispatcher, StepsOfSeveralWorkersAllRunOnTheGuiThread) {
  QtMainThreadDispatcher dispatcher;
  constexpr int kWorkers = 4;
  constexpr int kStepsEach = 25;
  int steps = 0;  // only the GUI thread touches it
  std::atomic<int> offThread{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  workers.reserve(kWorkers);
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (int s = 0; s < kStepsEach; ++s) {
        platform::Synchronize([&] {
          if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offThread;
          ++steps;
        });
      }
      ++finished;
    });
  }
  const bool allFinished = RunLoopUntil([&] { return finished == kWorkers; });
  for (std::thread& worker : workers) worker.join();

  ASSERT_TRUE(allFinished);
  EXPECT_EQ(steps, kWorkers * kStepsEach);
  EXPECT_EQ(offThread, 0);
}

TEST(QtMainThreadDispatcher, ExceptionOfTheStepReachesTheWorker) {
  QtMainThreadDispatcher dispatcher;
  std::string caught;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // Caught inside the worker, since an exception leaving a thread's function terminates the
    // program.
    try {
      platform::Synchronize([] { throw std::runtime_error("step failed"); });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
    done = true;
  });
  const bool finished = RunLoopUntil([&] { return done.load(); });
  worker.join();

  ASSERT_TRUE(finished);
  EXPECT_EQ(caught, "step failed");
}

// A posted step does not hold the worker: the worker is back before any of
// its steps runs, and they run later on the GUI thread in the order posted.
TEST(QtMainThreadDispatcher, PostedStepsRunLaterOnTheGuiThreadInOrder) {
  QtMainThreadDispatcher dispatcher;
  std::vector<int> order;  // only the GUI thread touches it
  std::atomic<int> offThread{0};
  std::thread worker([&] {
    for (int step = 0; step < 3; ++step)
      platform::SynchronizeLater([&, step] {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offThread;
        order.push_back(step);
      });
  });
  worker.join();
  EXPECT_TRUE(order.empty());

  ASSERT_TRUE(RunLoopUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(offThread, 0);
}

// What a step still queued holds is let go when the dispatcher goes, and the
// step never runs.
TEST(QtMainThreadDispatcher, StepStillQueuedIsDroppedWithTheDispatcher) {
  bool ran = false;
  auto held = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = held;
  {
    QtMainThreadDispatcher dispatcher;
    std::thread worker([&, held = std::move(held)]() mutable {
      platform::SynchronizeLater([&ran, held] { ran = true; });
    });
    worker.join();
  }
  QCoreApplication::processEvents();

  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());
}

// The main thread itself must not queue to its own loop (it would wait for ever).
TEST(QtMainThreadDispatcher, StepOfTheGuiThreadRunsAtOnce) {
  QtMainThreadDispatcher dispatcher;
  bool ran = false;
  // No loop runs in this test, so a queued step would leave ran false.
  platform::Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace

}  // namespace tessivar
