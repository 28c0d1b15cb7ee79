// The window's keyboard: the controls that take the focus, the areas Tab goes
// through, and where the focus goes as the views change.
#include <QGraphicsItem>

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "scene/TdxScene.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxButtonStrip.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "ui/BlockBarPage.h"
#include "ui/KeyboardFocus.h"
#include "ui/TImageDBPreview.h"
#include "ui/UnitMain.h"

namespace tessivar {

namespace {

// Those of `controls` on the screen now.
std::vector<TvxControl*> Shown(std::initializer_list<TvxControl*> controls) {
  std::vector<TvxControl*> shown;
  for (TvxControl* control : controls)
    if (control->isVisible()) shown.push_back(control);
  return shown;
}

}  // namespace

void TFormMain::ConnectKeyboard() {
  // The block buttons and the grid's cells take the focus as they are made.
  const std::initializer_list<TvxControl*> focusable{
      Button4,   BtnAddLocalPic,    BtnMin,    BtnMaxMin,    BtnExit,
      BtnReturn, HorzImageListBox1, BtnSaveAs, BtnSetDesktop};
  for (TvxControl* control : focusable) control->setFlag(QGraphicsItem::ItemIsFocusable);
  std::array<KeyboardArea, kFocusAreas> areas;
  // From left to right along the top panel, the bar left out.
  areas[static_cast<std::size_t>(FocusArea::TitleButtons)] = {.controls = [this] {
    return Shown({Button4, BtnAddLocalPic, BtnMin, BtnMaxMin, BtnExit});
  }};
  areas[static_cast<std::size_t>(FocusArea::BlockBar)] = {
      .controls =
          [this] {
            std::vector<TvxControl*> shown;
            for (TvxBitmapButton* button : FBlockBarPage->BlockButtons())
              if (button->isVisible()) shown.push_back(button);
            return shown;
          },
      .reveal =
          [this](TvxControl& button) {
            if (TvxButtonStrip* strip = FBlockBarPage->BlockStrip()) strip->ScrollIntoView(button);
          }};
  areas[static_cast<std::size_t>(FocusArea::Grid)] = {
      .controls =
          [this] {
            std::vector<TvxControl*> shown;
            // The grid is made with the view, after the keyboard.
            if (!FPreview) return shown;
            for (const TPreviewCell& cell : FPreview->Cells())
              if (cell.button->isVisible()) shown.push_back(cell.button);
            return shown;
          },
      .columns = [this] { return FPreview->Geometry(PreviewScrollBox->Width(), 1).columns; },
      .reveal = [this](TvxControl& cell) { PreviewScrollBox->ScrollIntoView(cell); }};
  areas[static_cast<std::size_t>(FocusArea::Strip)] = {
      .controls = [this] { return Shown({HorzImageListBox1}); }, .viewerKeys = true};
  areas[static_cast<std::size_t>(FocusArea::ReturnButton)] = {
      .controls = [this] { return Shown({BtnReturn}); }};
  FKeyboardFocus = std::make_unique<KeyboardFocus>(*dxSceneMain->scene(), std::move(areas));
}

}  // namespace tessivar
