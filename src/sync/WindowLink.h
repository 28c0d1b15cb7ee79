#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "sync/MainWindowPort.h"

namespace tessivar {

// The window as the self-freeing workers reach it. The window and each of its
// self-freeing workers share the link; the window cuts it as it goes, and a
// worker, which may outlive the window, reaches the window only through the
// link, so a step that comes after the cut does nothing. A cut link is also
// the workers' sign to stop: their transfers end and they take no further
// step.
class WindowLink {
 public:
  explicit WindowLink(MainWindowPort& window) : window_(&window) {}
  WindowLink(const WindowLink&) = delete;
  WindowLink& operator=(const WindowLink&) = delete;

  // Runs `step` with the window on the main thread (platform::Synchronize)
  // and waits for it, unless the link is cut by the time it would run. True
  // when it ran.
  bool Synchronize(const std::function<void(MainWindowPort&)>& step);
  // Queues `step` to run with the window on the main thread
  // (platform::SynchronizeLater) and returns at once; it runs there unless
  // `link` is cut by then. The step keeps the link alive, and is destroyed
  // with what it captured once it has run or has been dropped.
  static void Post(const std::shared_ptr<WindowLink>& link,
                   std::function<void(MainWindowPort&)> step);

  // From here on no step reaches the window. Waits for a step running on
  // another thread (when no main-thread dispatcher is installed) to end.
  void Cut();
  // Callable from any thread.
  bool IsCut() const { return cut_; }

 private:
  // Recursive: a step may run a nested event loop that runs another step.
  std::recursive_mutex mutex_;
  MainWindowPort* window_;
  std::atomic<bool> cut_{false};
};

}  // namespace tessivar
