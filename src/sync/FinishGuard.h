#pragma once

#include <atomic>
#include <functional>
#include <utility>

namespace tessivar {

// Marks a worker's end and runs its finish hook however Execute is left, an
// escaping error included. Create it first thing in Execute.
class FinishGuard {
 public:
  FinishGuard(std::atomic<bool>& finished, std::function<void()> onFinished)
      : finished_(finished), onFinished_(std::move(onFinished)) {}
  ~FinishGuard() {
    finished_ = true;
    if (onFinished_) onFinished_();
  }
  FinishGuard(const FinishGuard&) = delete;
  FinishGuard& operator=(const FinishGuard&) = delete;

 private:
  std::atomic<bool>& finished_;
  const std::function<void()> onFinished_;
};

}  // namespace tessivar
