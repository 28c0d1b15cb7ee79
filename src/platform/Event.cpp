/*
 * Builds a waitable event from a flag guarded by a mutex, with a condition variable to wake the
 * waiters when it is set.
 */
#include "platform/Event.h"

namespace platform {

Event::Event(Mode mode, bool initiallySignalled) : mode_(mode), signalled_(initiallySignalled) {}

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  // Waking one waiter is enough here, as it clears the flag before it lets go of the mutex.
  if (mode_ == Mode::AutoReset)
    changed_.notify_one();
  else
    changed_.notify_all();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool Event::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate lets a wait pass at once when the flag was set before it began, and absorbs
  // spurious wake-ups.
  if (!changed_.wait_for(lock, timeout, [this] { return signalled_; })) return false;
  if (mode_ == Mode::AutoReset) signalled_ = false;
  return true;
}

void Event::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return signalled_; });
  if (mode_ == Mode::AutoReset) signalled_ = false;
}

bool Event::IsSignalled() const {
  std::lock_guard lock(mutex_);
  return signalled_;
}

}  // namespace platform
