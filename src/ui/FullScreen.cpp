// Full screen and back. The window is borderless already: full screen only
// gives its scene the whole screen.
#include "ui/UnitMain.h"

namespace tessivar {

void TFormMain::ToggleFullScreen() {
  if (isFullScreen()) {
    if (FMaximisedBeforeFullScreen) {
      showMaximized();
    } else {
      showNormal();
    }
  } else {
    FMaximisedBeforeFullScreen = isMaximized();
    showFullScreen();
  }
  // As after maximising: the viewer's parts follow its new size once it is laid out.
  FLayoutDirty = true;
}

}  // namespace tessivar
