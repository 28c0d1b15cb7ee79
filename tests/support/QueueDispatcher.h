#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/Synchronize.h"

namespace tessivar {

namespace testsupport {

// The test's main thread: workers queue their synchronised steps here and the
// test runs them while it waits for a condition. Installs itself on
// construction and removes itself on destruction.
class QueueDispatcher : public platform::MainThreadDispatcher {
 public:
  QueueDispatcher();
  ~QueueDispatcher() override;

  void RunOnMainThreadAndWait(const std::function<void()>& step) override;
  // Posted steps still queued when the dispatcher goes are dropped unrun.
  void PostToMainThread(std::function<void()> step) override;

  // Runs queued steps until `done` answers true or `timeout` has passed;
  // answers what `done` answered last.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  // A step in the queue; a waited-for one points at its worker's flag.
  struct Job {
    std::function<void()> step;
    bool* finished = nullptr;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
};

}  // namespace testsupport

}  // namespace tessivar
