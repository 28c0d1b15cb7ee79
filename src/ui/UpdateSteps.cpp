// The window's side of the update thread (its picture step is the viewer's
// ShowPicture).
#include "ui/StatusBarPage.h"
#include "ui/UnitMain.h"

namespace tessivar {

void TFormMain::AppendStatusTexts(const std::vector<std::string>& texts) {
  FStatusBar->AppendStatusTexts(texts);
}

}  // namespace tessivar
