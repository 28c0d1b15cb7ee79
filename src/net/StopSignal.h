#pragma once

#include <chrono>

#include "platform/FileDescriptor.h"

namespace tessivar {

// Ends every wait of a thread at once, for good: once raised it stays raised,
// so a wait that begins after the raise ends at once too. The waits poll it
// together with a socket, so a thread blocked on a read never holds up a stop.
class StopSignal {
 public:
  // Throws std::system_error when the system cannot make one.
  StopSignal();

  void Raise();

  enum class WaitResult { Readable, TimedOut, Raised };
  // Waits up to `timeout` for `fd` to become readable or for the raise; with
  // `fd` -1 it is a pause that only the raise cuts short.
  WaitResult Wait(std::chrono::milliseconds timeout, int fd = -1) const;

 private:
  platform::FileDescriptor event_;
};

}  // namespace tessivar
