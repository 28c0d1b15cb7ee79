// The window's side of the viewer page: what the page asks of the window.
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxButton.h"
#include "scene/TvxText.h"
#include "ui/StatusBarPage.h"
#include "ui/UnitMain.h"
#include "ui/ViewerPage.h"

namespace tessivar {

void TFormMain::ShowPicture(const std::string& path, const std::string& caption) {
  FViewerPage->ShowPicture(path, caption);
}

// The first level alone decides; the other two may still be empty while a block is open.
bool TFormMain::BlockSelected() const {
  return !FSelectedT1.empty();
}

// All three levels go together, so no category outlives its block; BlockSelected() is false from
// here on.
void TFormMain::ClearSelection() {
  FSelectedT1.clear();
  FSelectedT2.clear();
  FSelectedT3.clear();
}

// Only raises a flag, so several calls in a row leave a single request.
void TFormMain::ArrangeViewerWhenIdle() {
  FLayoutDirty = true;
}

// The button's visibility is the state itself: hidden means there is nothing to go back from, and
// false tells the caller that nothing was done.
bool TFormMain::ReturnToGrid() {
  if (!BtnReturn->Visible()) return false;
  BtnReturnClick();
  return true;
}

// Full screen is asked first because Qt's window states are flags that can be set together.
WindowShape TFormMain::Shape() const {
  if (isFullScreen()) return WindowShape::FullScreen;
  return isMaximized() ? WindowShape::Maximised : WindowShape::Normal;
}

void TFormMain::ShowAs(WindowShape shape) {
  switch (shape) {
    case WindowShape::Normal:
      showNormal();
      return;
    case WindowShape::Maximised:
      showMaximized();
      return;
    case WindowShape::FullScreen:
      showFullScreen();
      return;
  }
}

void TFormMain::ShowBars(bool shown) {
  for (TdxGUIObjectLayer* layer : {GUIObjectLayerTop, GUIObjectLayerBottom, GUIObjectGuide})
    layer->SetVisible(shown);
}

void TFormMain::ReportDownloadsFailed() {
  FStatusBar->ShowDownloadsFailed();
}

}  // namespace tessivar
