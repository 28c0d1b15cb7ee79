// The shutdown's one deadline: workers joined against it take it once in all,
// and the process's last wait names the workers still running when it passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "ui/QtMainThreadDispatcher.h"
#include "ui/WorkerShutdown.h"

namespace tessivar {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A worker as the window holds it: asked whether it has ended, and deleted
// once it has.
class HeldWorker {
 public:
  HeldWorker(bool finished, std::atomic<int>& deleted) : finished_(finished), deleted_(deleted) {}
  ~HeldWorker() { ++deleted_; }
  HeldWorker(const HeldWorker&) = delete;
  HeldWorker& operator=(const HeldWorker&) = delete;

  bool Finished() const { return finished_; }

 private:
  const bool finished_;
  std::atomic<int>& deleted_;
};

// A worker thread that ends only once released, and then only after a step
// it hands the main thread has run there.
class ReleasedWorker final : public platform::Thread {
 public:
  ReleasedWorker() : platform::Thread(/*freeOnTerminate=*/false) { Start(); }
  ~ReleasedWorker() override {
    release_.Set();
    WaitFor();
  }
  ReleasedWorker(const ReleasedWorker&) = delete;
  ReleasedWorker& operator=(const ReleasedWorker&) = delete;

  void Release() { release_.Set(); }
  bool StepRan() const { return stepRan_; }

 protected:
  void Execute() override {
    release_.Wait();
    platform::Synchronize([this] { stepRan_ = true; });
  }

 private:
  platform::Event release_{platform::Event::Mode::ManualReset};
  std::atomic<bool> stepRan_{false};
};

bool Lists(const std::vector<std::string>& names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

TEST(WorkerShutdown, WorkersJoinedAgainstOneDeadlineTakeItOnceInAll) {
  std::atomic<int> deleted{0};
  std::unique_ptr<HeldWorker> ended(new HeldWorker(/*finished=*/true, deleted));
  std::unique_ptr<HeldWorker> first(new HeldWorker(/*finished=*/false, deleted));
  std::unique_ptr<HeldWorker> second(new HeldWorker(/*finished=*/false, deleted));
  HeldWorker* const stuck[] = {first.get(), second.get()};
  constexpr auto kBound = 300ms;

  const Clock::time_point began = Clock::now();
  const ShutdownDeadline deadline(kBound);
  EXPECT_FALSE(JoinStopped(first, deadline));
  EXPECT_FALSE(JoinStopped(second, deadline));
  // Past the deadline, a worker that has ended is still deleted.
  EXPECT_TRUE(JoinStopped(ended, deadline));
  const auto took = Clock::now() - began;

  EXPECT_GE(took, kBound);
  EXPECT_LT(took, 2 * kBound) << "each wait took a bound of its own";
  EXPECT_EQ(deleted, 1);
  // Let go of, and left alone: nothing the shutdown holds refers to them.
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  for (HeldWorker* worker : stuck) delete worker;
}

// The process entry's fallback: a worker that has not ended by the deadline
// is named, and once it can end the same wait runs the step it waits for.
TEST(WorkerShutdown, TheLastWaitNamesAWorkerStillRunningAndRunsTheStepsItWaitsFor) {
  const QtMainThreadDispatcher dispatcher;
  ReleasedWorker worker;

  EXPECT_TRUE(Lists(WorkersStillRunning(ShutdownDeadline(50ms)), "ReleasedWorker"));

  worker.Release();
  EXPECT_FALSE(Lists(WorkersStillRunning(ShutdownDeadline(30s)), "ReleasedWorker"));
  EXPECT_TRUE(worker.StepRan());
}

}  // namespace

}  // namespace tessivar
