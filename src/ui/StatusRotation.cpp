/*
 * Elapsed ticks decide when the next status text is due, counted from the last Start, Hold or
 * change.
 */
#include "ui/StatusRotation.h"

namespace tessivar {

void StatusRotation::Start(std::uint32_t now) {
  if (FStarted) return;
  FStarted = true;
  FLastChange = now;
}

void StatusRotation::Hold(std::uint32_t now) {
  FStarted = true;
  FLastChange = now;
}

std::optional<std::size_t> StatusRotation::Next(std::uint32_t now, std::size_t textCount) {
  if (static_cast<std::uint32_t>(now - FLastChange) <= kPeriodMs) return std::nullopt;
  FLastChange = now;
  // With two texts, successive due calls give 0, 1, nothing, then 0 again.
  if (FNext < textCount) return FNext++;
  // The period that wraps round shows nothing new.
  FNext = 0;
  return std::nullopt;
}

}  // namespace tessivar
