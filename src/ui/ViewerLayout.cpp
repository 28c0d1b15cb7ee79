// The parts around the picture viewer follow the size of the image layer.
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxScrollArrow.h"
#include "ui/UnitMain.h"

namespace tessivar {

void TFormMain::ArrangeViewer() {
  PanelText->SetBounds(2, GUIObjectLayerImage->Height() - kCaptionPanelHeight,
                       GUIObjectLayerImage->Width() - 10, kCaptionPanelHeight);
  ScrollArrowRight1->SetBounds(ImageViewer1->Width() - ScrollArrowRight1->Width(), 0,
                               ScrollArrowRight1->Width(), ImageViewer1->Height());
  ScrollArrowLeft1->SetBounds(0, 0, ScrollArrowLeft1->Width(), ImageViewer1->Height());
}

}  // namespace tessivar
