#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tessivar {

// The status texts of the bottom bar take turns, one per period of just over
// nine seconds. After the last text the bar keeps it one period more before
// the first comes round again. Ticks are compared by unsigned 32-bit
// difference, so the pace stays right when the tick count wraps.
class StatusRotation {
 public:
  static constexpr std::uint32_t kPeriodMs = 9000;

  // The first call starts the clock; later calls do nothing.
  void Start(std::uint32_t now);
  // A text just put in the bar out of turn stays a whole period before the
  // next one of the rotation replaces it.
  void Hold(std::uint32_t now);
  // The position of the text to show now, if one is due.
  std::optional<std::size_t> Next(std::uint32_t now, std::size_t textCount);

 private:
  bool FStarted = false;
  std::uint32_t FLastChange = 0;
  std::size_t FNext = 0;
};

}  // namespace tessivar
