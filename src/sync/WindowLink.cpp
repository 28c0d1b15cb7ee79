#include "sync/WindowLink.h"

#include <utility>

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

void WindowLink::Post(const std::shared_ptr<WindowLink>& link,
                      std::function<void(MainWindowPort&)> step) {
  if (link->IsCut()) return;
  platform::SynchronizeLater([link, step = std::move(step)] {
    std::lock_guard lock(link->mutex_);
    if (link->window_ != nullptr) step(*link->window_);
  });
}

void WindowLink::Cut() {
  cut_ = true;
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

}  // namespace tessivar
