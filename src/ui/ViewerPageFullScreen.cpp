// Full screen and back. The window is borderless already: full screen gives
// its scene the whole screen, and from the viewer it shows the picture alone,
// on black. The strip and the bars come back while the pointer is at the
// screen's bottom edge, and go again once it is back over the picture.
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxImageViewer.h"
#include "ui/ViewerPage.h"
#include "ui/ViewerPageHost.h"

namespace tessivar {

namespace {

// How near the bottom edge the pointer brings the strip and the bars back.
constexpr double kRevealEdge = 2;

}  // namespace

void ViewerPage::ToggleFullScreen() {
  const WindowShape shape = FHost.Shape();
  if (shape == WindowShape::FullScreen) {
    ShowChrome();
    FHost.ShowAs(FMaximisedBeforeFullScreen ? WindowShape::Maximised : WindowShape::Normal);
  } else {
    FMaximisedBeforeFullScreen = shape == WindowShape::Maximised;
    FHost.ShowAs(WindowShape::FullScreen);
    if (ImageViewer1->isVisible()) HideChrome();
  }
  // As after maximising: the viewer's parts follow its new size once it is laid out.
  FHost.ArrangeViewerWhenIdle();
}

void ViewerPage::HideChrome() {
  if (FChromeHidden) return;
  FChromeHidden = true;
  FStripShownBeforeHiding = GUIObjectThumbnail->Visible();
  FFillBeforeHiding = dxSceneMain->FillColor();
  FHost.ShowBars(false);
  GUIObjectThumbnail->SetVisible(false);
  dxSceneMain->SetFillColor(Qt::black);
  FHost.ArrangeViewerWhenIdle();
}

void ViewerPage::ShowChrome() {
  if (!FChromeHidden) return;
  FChromeHidden = false;
  FHost.ShowBars(true);
  GUIObjectThumbnail->SetVisible(FStripShownBeforeHiding);
  dxSceneMain->SetFillColor(FFillBeforeHiding);
  FHost.ArrangeViewerWhenIdle();
}

void ViewerPage::FullScreenPointerMoved(QPointF position) {
  if (FHost.Shape() != WindowShape::FullScreen) return;
  if (FChromeHidden) {
    if (position.y() >= ImageViewer1->Height() - kRevealEdge) ShowChrome();
  } else if (ImageViewer1->isVisible()) {
    // Back over the picture from the strip or the bars.
    HideChrome();
  }
}

}  // namespace tessivar
