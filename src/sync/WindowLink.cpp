#include "sync/WindowLink.h"

#include "platform/Synchronize.h"

namespace tessivar {

// A cut link does not even queue the step; one cut while the step waits for
// the main thread finds the window gone when it runs.
bool WindowLink::Synchronize(const std::function<void(MainWindowPort&)>& step) {
  if (IsCut()) return false;
  bool ran = false;
  platform::Synchronize([&] {
    std::lock_guard lock(mutex_);
    if (window_ == nullptr) return;
    step(*window_);
    ran = true;
  });
  return ran;
}

void WindowLink::Cut() {
  cut_ = true;
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

}  // namespace tessivar
