// Full screen and back. The window is borderless already: full screen gives
// its scene the whole screen, and from the viewer it shows the picture alone,
// on black. The strip and the bars come back while the pointer is at the
// screen's bottom edge, and go again once it is back over the picture.
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxImageViewer.h"
#include "ui/UnitMain.h"

namespace tessivar {

namespace {

// How near the bottom edge the pointer brings the strip and the bars back.
constexpr double kRevealEdge = 2;

}  // namespace

void TFormMain::ToggleFullScreen() {
  if (isFullScreen()) {
    ShowChrome();
    if (FMaximisedBeforeFullScreen) {
      showMaximized();
    } else {
      showNormal();
    }
  } else {
    FMaximisedBeforeFullScreen = isMaximized();
    showFullScreen();
    if (ImageViewer1->isVisible()) HideChrome();
  }
  // As after maximising: the viewer's parts follow its new size once it is laid out.
  FLayoutDirty = true;
}

void TFormMain::HideChrome() {
  if (FChromeHidden) return;
  FChromeHidden = true;
  FStripShownBeforeHiding = GUIObjectThumbnail->Visible();
  FFillBeforeHiding = dxSceneMain->FillColor();
  for (TdxGUIObjectLayer* layer :
       {GUIObjectLayerTop, GUIObjectLayerBottom, GUIObjectGuide, GUIObjectThumbnail})
    layer->SetVisible(false);
  dxSceneMain->SetFillColor(Qt::black);
  FLayoutDirty = true;
}

void TFormMain::ShowChrome() {
  if (!FChromeHidden) return;
  FChromeHidden = false;
  for (TdxGUIObjectLayer* layer : {GUIObjectLayerTop, GUIObjectLayerBottom, GUIObjectGuide})
    layer->SetVisible(true);
  GUIObjectThumbnail->SetVisible(FStripShownBeforeHiding);
  dxSceneMain->SetFillColor(FFillBeforeHiding);
  FLayoutDirty = true;
}

void TFormMain::FullScreenPointerMoved(QPointF position) {
  if (!isFullScreen()) return;
  if (FChromeHidden) {
    if (position.y() >= ImageViewer1->Height() - kRevealEdge) ShowChrome();
  } else if (ImageViewer1->isVisible()) {
    // Back over the picture from the strip or the bars.
    HideChrome();
  }
}

}  // namespace tessivar
