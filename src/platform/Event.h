#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// A waitable event. A manual-reset event stays signalled until Reset; an
// auto-reset event releases one waiter per Set and then is unsignalled again.
class Event {
 public:
  enum class Mode { ManualReset, AutoReset };

  explicit Event(Mode mode, bool initiallySignalled = false);

  void Set();
  void Reset();

  // Waits until signalled; false when the time-out passed first.
  bool Wait(std::chrono::milliseconds timeout);
  void Wait();

  // Tells whether the event is signalled without consuming the signal.
  bool IsSignalled() const;

 private:
  const Mode mode_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_;
};

}  // namespace platform
