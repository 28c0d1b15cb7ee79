#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/Synchronize.h"
#include "support/QueueDispatcher.h"

namespace tessivar {

using platform::Event;
using namespace std::chrono_literals;

TEST(Event, AutoResetWakesOneWaiterPerSignal) {
  Event event(Event::Mode::AutoReset);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  waiters.reserve(3);
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (event.Wait(30s)) ++woken;
    });
  event.Set();
  testsupport::QueueDispatcher loop;
  ASSERT_TRUE(loop.RunUntil([&] { return woken == 1; }));
  EXPECT_FALSE(event.IsSignalled());  // the one wake consumed the signal
  // Signals do not add up: each Set releases one waiter once one is waiting.
  event.Set();
  ASSERT_TRUE(loop.RunUntil([&] { return woken == 2; }));
  event.Set();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(woken, 3);
}

TEST(Event, ManualResetStaysSignalledAndTheTestDoesNotConsumeIt) {
  Event event(Event::Mode::ManualReset);
  EXPECT_FALSE(event.Wait(1ms));
  event.Set();
  EXPECT_TRUE(event.IsSignalled());
  // Two waits in a row succeed on one Set, since only Reset clears this mode.
  EXPECT_TRUE(event.Wait(1ms));
  EXPECT_TRUE(event.Wait(1ms));
  event.Reset();
  EXPECT_FALSE(event.IsSignalled());
}

TEST(Event, AutoResetIsSignalledTestDoesNotConsume) {
  Event event(Event::Mode::AutoReset, /*initiallySignalled=*/true);
  EXPECT_TRUE(event.IsSignalled());
  EXPECT_TRUE(event.IsSignalled());
  EXPECT_TRUE(event.Wait(1ms));
  EXPECT_FALSE(event.IsSignalled());
}

TEST(Synchronize, RunsTheStepOnTheMainThreadAndWaitsForIt) {
  testsupport::QueueDispatcher loop;
  const auto mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  std::atomic<bool> workerReturned{false};
  bool stepDoneWhenWorkerReturned = false;
  bool stepDone = false;
  std::thread worker([&] {
    platform::Synchronize([&] {
      ranOn = std::this_thread::get_id();
      stepDone = true;
    });
    // Read on the worker straight after Synchronize returns, so it is true only if the step had
    // already finished.
    stepDoneWhenWorkerReturned = stepDone;
    workerReturned = true;
  });
  // Joining before this loop would deadlock: the worker waits for a step that the main thread has
  // to run.
  ASSERT_TRUE(loop.RunUntil([&] { return workerReturned.load(); }));
  worker.join();
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_TRUE(stepDoneWhenWorkerReturned);
}

TEST(Synchronize, FromTheMainThreadRunsAtOnce) {
  testsupport::QueueDispatcher loop;
  bool ran = false;
  // The loop is never run here, so a step that was merely queued would leave `ran` false.
  platform::Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace tessivar
