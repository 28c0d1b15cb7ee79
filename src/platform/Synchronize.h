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
  // Called on a worker thread: queues `step` for the main thread and returns
  // at once. The step is destroyed once it has run, or unrun when the
  // dispatcher goes first.
  virtual void PostToMainThread(std::function<void()> step) = 0;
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

// Runs `step` on the main thread without waiting for it: the caller learns
// that it ended only from what the step (or the destruction of what it
// captured) does. From the main thread, or without a dispatcher, it runs at
// once. An exception the step throws is logged and goes no further.
void SynchronizeLater(std::function<void()> step);

}  // namespace platform
