#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Thread.h"
#include "support/QueueDispatcher.h"

namespace tessivar {

namespace {

// Records when its Execute has run and when the object is gone.
class SelfFreeingWorker : public platform::Thread {
 public:
  SelfFreeingWorker(std::atomic<bool>& executed, std::atomic<bool>& destroyed)
      : platform::Thread(/*freeOnTerminate=*/true), executed_(executed), destroyed_(destroyed) {}
  ~SelfFreeingWorker() override { destroyed_ = true; }

 protected:
  void Execute() override {
    executed_ = true;
    throw std::runtime_error("a worker's failure ends only the worker");
  }

 private:
  std::atomic<bool>& executed_;
  std::atomic<bool>& destroyed_;
};

// Runs until it is asked to stop.
class LongLivedWorker : public platform::Thread {
 public:
  LongLivedWorker() : platform::Thread(/*freeOnTerminate=*/false) {}
  ~LongLivedWorker() override {
    Terminate();
    wake_.Set();
    WaitFor();
  }
  std::atomic<int> rounds{0};

 protected:
  void Execute() override {
    while (!Terminated()) {
      ++rounds;
      wake_.Wait(std::chrono::milliseconds(1));
    }
  }

 private:
  platform::Event wake_{platform::Event::Mode::AutoReset};
};

bool Listed(const std::string& name) {
  const std::vector<std::string> running = platform::Thread::Running();
  return std::ranges::find(running, name) != running.end();
}

}  // namespace

TEST(Thread, ASelfFreeingWorkerDeletesItselfWhenExecuteEnds) {
  std::atomic<bool> executed{false};
  std::atomic<bool> destroyed{false};
  (new SelfFreeingWorker(executed, destroyed))->Start();  // owns itself from here
  testsupport::QueueDispatcher loop;
  ASSERT_TRUE(loop.RunUntil([&] { return destroyed.load(); }));
  EXPECT_TRUE(executed);
}

TEST(Thread, AnOwnedWorkerRunsUntilItsOwnerStopsIt) {
  auto worker = std::make_unique<LongLivedWorker>();
  worker->Start();
  testsupport::QueueDispatcher loop;
  ASSERT_TRUE(loop.RunUntil([&] { return worker->rounds > 3; }));
  worker.reset();  // asks it to stop and joins: returning here is the test
}

// The process's shutdown waits on this list: a worker is on it from its
// start until it has ended, a self-freeing one until it is deleted.
TEST(Thread, AWorkerIsListedAsRunningByItsNameFromItsStartUntilItHasEnded) {
  testsupport::QueueDispatcher loop;
  auto owned = std::make_unique<LongLivedWorker>();
  EXPECT_FALSE(Listed("LongLivedWorker"));
  owned->Start();
  EXPECT_TRUE(Listed("LongLivedWorker"));
  owned.reset();
  EXPECT_FALSE(Listed("LongLivedWorker"));

  std::atomic<bool> executed{false};
  std::atomic<bool> destroyed{false};
  (new SelfFreeingWorker(executed, destroyed))->Start();
  EXPECT_TRUE(loop.RunUntil([] { return !Listed("SelfFreeingWorker"); }));
  EXPECT_TRUE(destroyed);
}

}  // namespace tessivar
