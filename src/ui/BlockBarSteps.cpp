// The window's side of the block bar: the grid of the block opened, the way
// back to it from the viewer, and the guide text that names it.
#include <string>

#include "app/Environment.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxText.h"
#include "sync/CacheUse.h"
#include "ui/BlockBarPage.h"
#include "ui/KeyboardFocus.h"
#include "ui/NarrowText.h"
#include "ui/TImageDBPreview.h"
#include "ui/UnitMain.h"

namespace tessivar {

void TFormMain::BuildBlockBar(const std::string& directoryFile) {
  FBlockBarPage->BuildBlockBar(directoryFile);
  // The window's first focus.
  FKeyboardFocus->FocusFirstUnlessTaken(FocusArea::BlockBar);
}

void TFormMain::LoadBlockImage(int blockIndex, const std::string& imagePath) {
  FBlockBarPage->LoadBlockImage(blockIndex, imagePath);
}

void TFormMain::CatalogueArrived(int blockIndex, const std::string& catalogFile) {
  FBlockBarPage->CatalogueArrived(blockIndex, catalogFile);
}

void TFormMain::ReturnToOpenGrid() {
  if (GUIObjectLayerImage->Visible()) BtnReturnClick();
}

void TFormMain::BlockChosen(std::int32_t blockIndex) {
  EndPassingStatus();
  FCurrentBlock = blockIndex;
  // The grid is built again for this block: the last block's previews may go.
  CacheFilesInUse().ClearShown(CacheUse::View::Grid);
}

void TFormMain::TurnBlockSpinner(bool on) {
  if (on) {
    AniIndicator1->SetVisible(true);
    AniIndicator1->SetEnabled(true);
  } else {
    AniIndicator1->SetEnabled(false);
    AniIndicator1->SetVisible(false);
  }
}

void TFormMain::OpenBlockGrid(const _tagBlockData& block, const QString& caption) {
  ShowPreviewGrid();
  // The layout a resize would make, without touching the window's size: a
  // resize is answered by the window system later, and a grow and shrink
  // by one pixel could leave the window that pixel taller.
  FormResize();
  FCatalogFile = DataFolder() + block.dbFile;
  FCatalogTable = "pic_new";
  FPreview->SetCellGeometry({.cellWidth = block.cellWidth,
                             .cellHeight = block.cellHeight,
                             .marginLeft = block.margin,
                             .marginTop = block.margin,
                             .spacing = block.spacing,
                             .bitmapSize = block.bitmapSize,
                             .kind = block.kind});
  FPreview->Build(FCatalogFile, LayoutPreview, PreviewScrollBox);
  FSelectedT1 = Narrow(caption);
  SetGuideText(caption);
  BtnReturn->SetVisible(false);
  FKeyboardFocus->FocusFirst(FocusArea::Grid);
}

void TFormMain::ArrangeWindow() {
  FormResize();
}

void TFormMain::SelectGridBlock() {
  if (const TvxBitmapButton* opened = FBlockBarPage->LastOpenedBlock())
    FSelectedT1 = Narrow(opened->Text());
}

void TFormMain::BtnReturnClick() {
  SelectGridBlock();
  FSelectedT2.clear();
  SetGuideText(Wide(FSelectedT1));
  BtnReturn->SetVisible(false);
  ShowPreviewGrid();
  FormResize();
  // Back on the category left.
  FKeyboardFocus->FocusRemembered(FocusArea::Grid);
}

void TFormMain::SetGuideText(const QString& text) {
  TextGuid->SetText(text);
  TextGuid->SetWidth(TextGuid->TextWidth() + 10);
}

}  // namespace tessivar
