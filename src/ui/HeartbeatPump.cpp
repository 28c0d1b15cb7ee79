/*
 * Tells an idle caller when the next heartbeat falls due, and builds the text it carries.
 */
#include "ui/HeartbeatPump.h"

namespace tessivar {

bool HeartbeatPump::Due() {
  if (!FArmed) {
    FLastTick = FTicks();
    FArmed = true;
  }
  const std::uint32_t now = FTicks();
  if (static_cast<std::uint32_t>(now - FLastTick) <= kIntervalMs) return false;
  // Counting anew from now means a long stall yields one heartbeat, not a burst.
  FLastTick = now;
  return true;
}

std::string HeartbeatText(const std::string& selectedT1) {
  return "#$%s-" + selectedT1 + "#";
}

}  // namespace tessivar
