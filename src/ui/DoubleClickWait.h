#pragma once

#include <chrono>

namespace tessivar {

class TvxControl;

// After a click on `control`, waits `wait` for the double-click that may
// follow, handling the window's events meanwhile (timer ticks, workers'
// steps and other clicks go on). A wait of no length still handles what is
// pending once. Answers true as soon as a double-click on the control comes;
// false when the whole wait passed without one.
bool WaitForDoubleClick(TvxControl& control, std::chrono::milliseconds wait);

}  // namespace tessivar
