// The pop-up menu's "设为桌面".
#include "ui/UnitMain.h"

void TFormMain::BtnSetDesktopClick() {}
