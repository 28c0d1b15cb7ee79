#pragma once

namespace tessivar {

// Takes a shown tooltip off the screen at once, before a dialog opens over
// the control it belongs to (the toolkit's own hiding waits a moment, and
// the dialog would show with the tooltip over it).
void CloseTooltipNow();

}  // namespace tessivar
