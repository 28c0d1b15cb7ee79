#pragma once

#include <functional>

namespace platform {

// Runs steps on the main thread for worker threads.
class MainThreadDispatcher {
 public:
  virtual ~MainThreadDispatcher() = default;
  // Called on a worker thread: runs `step` on the main thread and returns
  // when it has finished.
  virtual void RunOnMainThreadAndWait(const std::function<void()>& step) = 0;
};

// Installs the dispatcher (nullptr removes it) and takes the calling thread as
// the main thread. The program installs one at start; tests install their own.
void InstallMainThreadDispatcher(MainThreadDispatcher* dispatcher);

bool IsMainThread();

// Runs `step` on the main thread and waits for it. From the main thread itself
// the step runs at once, and so it does when no dispatcher is installed
// (a program without a window). An exception the step throws is passed back to the
// caller.
void Synchronize(const std::function<void()>& step);

}  // namespace platform
