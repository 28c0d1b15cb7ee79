#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tessivar {

// Paces the heartbeat to the message server: the first call arms it, and a
// heartbeat is due at the first call after more than 10000 ms since the last
// one (or since arming). Ticks are compared by unsigned 32-bit difference, so
// the pace stays right when the tick count wraps.
class HeartbeatPump {
 public:
  using TickSource = std::function<std::uint32_t()>;
  static constexpr std::uint32_t kIntervalMs = 10000;

  explicit HeartbeatPump(TickSource ticks) : FTicks(std::move(ticks)) {}

  // Called at each idle while a message client exists; answers whether a
  // heartbeat is to be sent now.
  bool Due();

 private:
  TickSource FTicks;
  bool FArmed = false;
  std::uint32_t FLastTick = 0;
};

// The heartbeat text for the open block's caption: "#$%s-" + caption + "#".
// The "%s" is literal: the server has always received it that way.
std::string HeartbeatText(const std::string& selectedT1);

}  // namespace tessivar
