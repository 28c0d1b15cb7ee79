// Pictures outside the catalogue: a local folder in the strip, and saving.
#include "ui/UnitMain.h"

void TFormMain::BtnAddLocalPicClick() {}

void TFormMain::BrowseLocalFolder(const QString&) {}

void TFormMain::BtnSaveAsClick() {}

void TFormMain::dragEnterEvent(QDragEnterEvent*) {}

void TFormMain::dropEvent(QDropEvent*) {}
