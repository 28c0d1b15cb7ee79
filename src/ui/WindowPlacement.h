#pragma once

namespace tessivar {

// Whether the window system places top-level windows itself and ignores the
// positions a program asks for, as a Wayland compositor does. There the
// program leaves placing its windows to it.
bool CompositorPlacesWindows();

}  // namespace tessivar
