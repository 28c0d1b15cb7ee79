// The window's side of the preview grid: what a click on a category cell
// changes outside the grid.
#include <string>

#include "catalogue/CatalogueStatements.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxButton.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"
#include "ui/NarrowText.h"
#include "ui/UnitMain.h"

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
  FShowingLocalFolder = false;
  // Every opening starts afresh: no picture of another category, of the same
  // name elsewhere or of this one's last opening stays in the strip.
  ClearPictures();
  ShowViewer();
  AniIndicator1->SetEnabled(false);
  AniIndicator1->SetVisible(false);
  PanelText->SetVisible(false);
  ImageText->SetVisible(false);
  ImageText->SetText(QString());
  SetGuideText(Wide(FSelectedT1 + " >> " + FSelectedT2));
  if (Workers.AssignScheduleTask) {
    Workers.AssignScheduleTask(FCatalogFile, std::string(kCatalogueTable), FSelectedT1, FSelectedT2,
                               "");
  }
  ScrollArrowLeft1->SetOpacity(0);
}

void TFormMain::CategoryShown() {
  BtnReturn->SetVisible(true);
  ArrangeViewer();
}

}  // namespace tessivar
