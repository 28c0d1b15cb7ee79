// Moving through the strip's pictures from the viewer: a click on the viewer,
// the two arrows beside it, the keys and the slideshow, the pop-up menu and
// the caption brought back by the mouse.
#include <QApplication>

#include <algorithm>
#include <chrono>

#include "app/Settings.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"
#include "ui/DoubleClickWait.h"
#include "ui/MainFormDesign.h"
#include "ui/MainFormSystem.h"
#include "ui/ViewerPage.h"

namespace tessivar {

namespace {

constexpr double kArrowHovered = 0.3;
constexpr double kArrowResting = 0.05;
// The pointer near the sides of the viewer is going for an arrow, not the caption.
constexpr double kArrowZone = 100;
// A click on the viewer waits for the double-click time less this margin.
constexpr int kDoubleClickMarginMs = 300;

}  // namespace

// An open pop-up menu takes the click that closes it, so a click that gets
// here never has one to close.
void ViewerPage::ImageViewer1Click() {
  const std::chrono::milliseconds wait(QApplication::doubleClickInterval() - kDoubleClickMarginMs);
  if (WaitForDoubleClick(*ImageViewer1, wait)) return;
  // The strip may have changed during the wait.
  const int selected = HorzImageListBox1->ItemIndex();
  if (selected < 0) return;
  // Only the viewer wraps round to the first picture.
  HorzImageListBox1->SetItemIndex(selected + 1 < HorzImageListBox1->Count() ? selected + 1 : 0);
}

void ViewerPage::ShowStripPicture(int index) {
  const int count = HorzImageListBox1->Count();
  if (count == 0) return;
  HorzImageListBox1->SetItemIndex(std::clamp(index, 0, count - 1));
}

void ViewerPage::StepStripPicture(int steps) {
  const int selected = HorzImageListBox1->ItemIndex();
  if (selected >= 0) {
    ShowStripPicture(selected + steps);
  } else if (steps > 0) {
    ShowStripPicture(0);
  }
}

void ViewerPage::ToggleSlideshow() {
  if (FSlideshow.Running()) {
    FSlideshow.Stop();
    return;
  }
  if (HorzImageListBox1->Count() == 0) return;
  if (HorzImageListBox1->ItemIndex() < 0) ShowStripPicture(0);
  // Read at each start, so a changed setting counts from the next show on.
  FSlideshow.Start(std::chrono::milliseconds(ReadSlideshowInterval()));
}

void ViewerPage::TickSlideshow() {
  FSlideshow.Tick();
}

// Wraps round like the click on the viewer.
void ViewerPage::SlideshowStep() {
  const int count = HorzImageListBox1->Count();
  const int selected = HorzImageListBox1->ItemIndex();
  if (!ImageViewer1->isVisible() || selected < 0 || count == 0) {
    FSlideshow.Stop();
    return;
  }
  HorzImageListBox1->SetItemIndex(selected + 1 < count ? selected + 1 : 0);
}

void ViewerPage::ImageViewer1MouseDown(Qt::MouseButton button, QPointF position) {
  if (button == Qt::RightButton) PopMsgMenu->Popup(position);
}

void ViewerPage::ImageViewer1MouseMove(QPointF position) {
  FullScreenPointerMoved(position);
  const bool inCaptionBand = position.y() > ImageViewer1->Height() - kCaptionPanelHeight;
  const bool clearOfArrows =
      position.x() > kArrowZone && position.x() < ImageViewer1->Width() - kArrowZone;
  if (!inCaptionBand || !clearOfArrows || ImageText->Text().isEmpty() || PanelText->Visible()) {
    return;
  }
  FCaptionHideTick = CurrentMainFormSystem().tickCount() +
                     5000 * static_cast<std::uint32_t>(ImageText->Text().size());
  ShowCaptionPanel();
}

void ViewerPage::ScrollArrowLeft1Click() {
  const int selected = HorzImageListBox1->ItemIndex();
  if (selected <= 0) return;
  HorzImageListBox1->SetItemIndex(selected - 1);
  ScrollArrowRight1->SetOpacity(kArrowResting);
}

void ViewerPage::ScrollArrowRight1Click() {
  const int selected = HorzImageListBox1->ItemIndex();
  if (selected < 0 || selected + 1 >= HorzImageListBox1->Count()) return;
  HorzImageListBox1->SetItemIndex(selected + 1);
  ScrollArrowLeft1->SetOpacity(kArrowResting);
}

// While the strip is empty the arrows keep whatever opacity they have.
void ViewerPage::ScrollArrowLeft1MouseEnter() {
  if (HorzImageListBox1->Count() > 0) ScrollArrowLeft1->SetOpacity(kArrowHovered);
}

void ViewerPage::ScrollArrowLeft1MouseLeave() {
  if (HorzImageListBox1->Count() > 0) ScrollArrowLeft1->SetOpacity(kArrowResting);
}

void ViewerPage::ScrollArrowRight1MouseEnter() {
  if (HorzImageListBox1->Count() > 0) ScrollArrowRight1->SetOpacity(kArrowHovered);
}

void ViewerPage::ScrollArrowRight1MouseLeave() {
  if (HorzImageListBox1->Count() > 0) ScrollArrowRight1->SetOpacity(kArrowResting);
}

}  // namespace tessivar
