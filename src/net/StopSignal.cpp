/*
 * Lets one thread cut short another's timed wait through an eventfd polled next to an optional
 * descriptor. Raise makes the eventfd readable, and Wait polls both until one is ready or the
 * deadline passes.
 */
#include "net/StopSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>

namespace tessivar {

StopSignal::StopSignal() : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!event_.IsOpen()) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void StopSignal::Raise() {
  const std::uint64_t one = 1;
  // The counter only overflows after 2^64 raises; a failed write leaves it raised anyway.
  [[maybe_unused]] const ssize_t written = ::write(event_.Get(), &one, sizeof one);
}

StopSignal::WaitResult StopSignal::Wait(std::chrono::milliseconds timeout, int fd) const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  // The event is never read, so it stays readable once raised.
  std::array<pollfd, 2> watched{{{event_.Get(), POLLIN, 0}, {fd, POLLIN, 0}}};
  for (;;) {
    // Rounded up, since 0.4 ms cut to 0 would make poll return at once and the loop spin until the
    // deadline. The clamp keeps a passed deadline at 0, as a negative time-out makes poll wait
    // without end.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const int wait =
        static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
    const int ready = ::poll(watched.data(), watched.size(), wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw std::system_error(errno, std::generic_category(), "poll");
    // Checked first, so a raise wins over a descriptor that is ready too.
    if (watched[0].revents != 0) return WaitResult::Raised;
    if (watched[1].revents != 0) return WaitResult::Readable;
    if (Clock::now() >= deadline) return WaitResult::TimedOut;
  }
}

}  // namespace tessivar
