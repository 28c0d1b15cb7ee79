// The views of the image layer (preview grid, picture viewer, movie) and the
// flip that turns the layer from one to the other.
#include <QUrl>

#include <initializer_list>

#include "app/Environment.h"
#include "platform/CodePage.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxFlashPlayer.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxLayout.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"
#include "ui/UnitMain.h"

namespace tessivar {

namespace {

// The slowest machines get no flip at all.
bool FlipRuns() {
  return SpeedFactor > 0.01f;
}

void SetVisible(std::initializer_list<TvxControl*> controls, bool visible) {
  for (TvxControl* control : controls) control->SetVisible(visible);
}

}  // namespace

// A landscape window turns about its long axis, anything else about the upright one.
QString TFormMain::FlipAxis() const {
  return width() > height() ? QStringLiteral("RotateAngle.X") : QStringLiteral("RotateAngle.Y");
}

// Sets the layer back in depth and turns it half round, without waiting.
void TFormMain::FlipFirstHalf() {
  if (!FlipRuns()) return;
  GUIObjectLayerImage->AnimateFloat(QStringLiteral("Position.Z"), 300, SpeedFactor);
  GUIObjectLayerImage->AnimateFloat(FlipAxis(), 180, SpeedFactor);
}

// Starting these ends the first half at once at its targets, so the new view
// comes round from the half-turned layer.
void TFormMain::FlipSecondHalf() {
  if (!FlipRuns()) return;
  GUIObjectLayerImage->AnimateFloat(FlipAxis(), 0, SpeedFactor);
  GUIObjectLayerImage->AnimateFloat(QStringLiteral("Position.Z"), 0, SpeedFactor);
}

void TFormMain::DestroyFlashPlayer() {
  if (FFlashPlayer == nullptr || !FFlashPlayer->Visible()) return;
  delete FFlashPlayer;
  FFlashPlayer = nullptr;
}

void TFormMain::ShowViewer() {
  LoaddingText->SetVisible(false);
  DestroyFlashPlayer();
  GUIObjectLayerImage->SetVisible(true);
  FlipFirstHalf();
  PreviewScrollBox->SetVisible(false);
  SetVisible({PanelText, ImageText, ImageViewer1, GUIObjectThumbnail, HorzImageListBox1,
              ScrollArrowLeft1, ScrollArrowRight1},
             true);
  ScrollArrowLeft1->SetOpacity(0);
  ScrollArrowRight1->SetOpacity(0);
  ImageViewer1->SetAlign(TvxAlign::Client);
  // Behind the arrows and the caption panel.
  ImageViewer1->setZValue(-1);
  FlipSecondHalf();
}

void TFormMain::ShowPreviewGrid() {
  LoaddingText->SetVisible(false);
  DestroyFlashPlayer();
  GUIObjectThumbnail->SetVisible(false);
  GUIObjectLayerImage->SetVisible(true);
  FlipFirstHalf();
  SetVisible({ScrollArrowLeft1, ScrollArrowRight1, ImageViewer1, HorzImageListBox1, PanelText,
              AniIndicator1, ImageText},
             false);
  // Docking anew makes the box fit the area as it is now.
  PreviewScrollBox->SetAlign(TvxAlign::Top);
  PreviewScrollBox->SetVisible(true);
  PreviewScrollBox->SetAlign(TvxAlign::Client);
  FlipSecondHalf();
}

void TFormMain::CreateFlashLayer() {
  GUIObjectThumbnail->SetVisible(false);
  GUIObjectLayerImage->SetVisible(true);
  SetVisible({PreviewScrollBox, ScrollArrowLeft1, ScrollArrowRight1, ImageViewer1,
              HorzImageListBox1, PanelText, AniIndicator1, ImageText},
             false);
  FFlashPlayer = new TvxFlashPlayer(PreviewRoot);  // owned by PreviewRoot
  FFlashPlayer->SetVisible(true);
  FFlashPlayer->SetMovie(QUrl());
  FFlashPlayer->SetAlign(TvxAlign::Client);
  FFlashPlayer->SetEnabled(false);
  FFlashPlayer->SetPadding(QMarginsF(10, 10, 10, 10));
}

void TFormMain::PlayMovie(const std::string& url) {
  CreateFlashLayer();
  LoaddingText->SetVisible(true);
  FFlashPlayer->SetEnabled(true);
  const std::string utf8 = platform::CodePage::Ansi().ToUtf8(url);
  FFlashPlayer->SetMovie(QUrl(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))));
  FFlashPlayer->SetEnabled(true);
  FFlashPlayer->Rewind();
  FFlashPlayer->Play();
}

}  // namespace tessivar
