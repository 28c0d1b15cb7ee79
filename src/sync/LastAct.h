#pragma once

#include <functional>
#include <utility>

namespace tessivar {

// Runs its hook as it goes. A step queued for the main thread holds one, so
// whoever waits on the step hears of its end whether it ran or was dropped
// unrun.
class LastAct {
 public:
  explicit LastAct(std::function<void()> hook) : hook_(std::move(hook)) {}
  ~LastAct() {
    if (hook_) hook_();
  }
  LastAct(const LastAct&) = delete;
  LastAct& operator=(const LastAct&) = delete;

 private:
  const std::function<void()> hook_;
};

}  // namespace tessivar
