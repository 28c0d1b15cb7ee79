// The window's side of the preview grid: what a click on a category cell
// changes outside the grid.
#include <string>

#include "catalogue/CatalogueStatements.h"
#include "scene/TvxButton.h"
#include "scene/TvxHorzImageListBox.h"
#include "ui/KeyboardFocus.h"
#include "ui/NarrowText.h"
#include "ui/UnitMain.h"
#include "ui/ViewerPage.h"

namespace tessivar {

std::string TFormMain::OpenBlockName() const {
  return FSelectedT1;
}

void TFormMain::CategoryChosen(const std::string& category) {
  SelectGridBlock();
  FSelectedT2 = category;
}

void TFormMain::ShowCategoryPictures() {
  EndPassingStatus();
  FViewerPage->ShowCategoryStrip(FCatalogFile, FSelectedT1, FSelectedT2);
  SetGuideText(Wide(FSelectedT1 + " >> " + FSelectedT2));
  if (workers.assignScheduleTask) {
    workers.assignScheduleTask(FCatalogFile, std::string(kCatalogueTable), FSelectedT1, FSelectedT2,
                               "");
  }
}

void TFormMain::CategoryShown() {
  BtnReturn->SetVisible(true);
  FViewerPage->ArrangeViewer();
  // A movie has no strip.
  FKeyboardFocus->FocusFirst(HorzImageListBox1->isVisible() ? FocusArea::Strip
                                                            : FocusArea::ReturnButton);
}

}  // namespace tessivar
