#pragma once

#include <QPainterPath>

namespace tessivar {

// The maximise button's two faces, 12 x 12: one window frame (maximise), and
// two overlapping frames (restore), which it shows while the window is
// maximised.
QPainterPath MaximiseIcon();
QPainterPath RestoreIcon();

}  // namespace tessivar
