// The keys and the wheel of the main window: moving through the strip, full
// screen, zoom, the slideshow, the way back to the grid and the pop-up menu.
#include <QCursor>
#include <QEvent>
#include <QGraphicsScene>
#include <QKeyEvent>

#include <cmath>

#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "ui/ViewerPage.h"
#include "ui/ViewerPageHost.h"

namespace tessivar {

namespace {

// A wheel notch is 120 eighths of a degree.
constexpr int kWheelStep = 120;
// What one wheel notch or one zoom key zooms by.
constexpr double kZoomStep = 1.25;

}  // namespace

bool ViewerPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dxSceneMain->scene() && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (WindowKeyPressed(key->key(), key->modifiers(), key->isAutoRepeat())) {
      event->accept();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool ViewerPage::WindowKeyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
  if ((key == Qt::Key_Backspace && modifiers == Qt::NoModifier) ||
      (key == Qt::Key_Left && modifiers == Qt::AltModifier))
    return BackPressed();
  // Combinations with these are shortcuts of someone else.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  // Keys that switch something are taken once however long they are held.
  switch (key) {
    case Qt::Key_F11:
      if (!autoRepeat) ToggleFullScreen();
      return true;
    case Qt::Key_Escape:
      return autoRepeat || EscapePressed();
    default:
      break;
  }
  if (!ImageViewer1->isVisible()) return false;
  switch (key) {
    case Qt::Key_Left:
      StepStripPicture(-1);
      return true;
    case Qt::Key_Right:
      StepStripPicture(1);
      return true;
    case Qt::Key_Home:
      ShowStripPicture(0);
      return true;
    case Qt::Key_End:
      ShowStripPicture(HorzImageListBox1->Count() - 1);
      return true;
    case Qt::Key_Space:
      if (!autoRepeat) ToggleSlideshow();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // What a click on the strip does: a picture shows, the first when none was chosen.
      if (HorzImageListBox1->ItemIndex() < 0) ShowStripPicture(0);
      return true;
    case Qt::Key_Menu:
      OpenMenuAtPicture();
      return true;
    case Qt::Key_F10:
      if (modifiers != Qt::ShiftModifier) return false;
      OpenMenuAtPicture();
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ImageViewer1->ZoomAbout(kZoomStep, ZoomAnchor());
      return true;
    case Qt::Key_Minus:
      ImageViewer1->ZoomAbout(1 / kZoomStep, ZoomAnchor());
      return true;
    case Qt::Key_1:
      ImageViewer1->ShowActualSize();
      return true;
    case Qt::Key_0:
      ImageViewer1->ShowBestFit();
      return true;
    default:
      return false;
  }
}

bool ViewerPage::EscapePressed() {
  if (FHost.Shape() == WindowShape::FullScreen) {
    FSlideshow.Stop();
    ToggleFullScreen();
    return true;
  }
  if (FSlideshow.Running()) {
    FSlideshow.Stop();
    return true;
  }
  if (!ImageViewer1->isVisible()) return false;
  // The way back exists only once a block's grid was built.
  return FHost.ReturnToGrid();
}

bool ViewerPage::BackPressed() {
  // Like the return button, which the picture alone in full screen hides.
  return !FChromeHidden && FHost.ReturnToGrid();
}

void ViewerPage::OpenMenuAtPicture() {
  const QRectF picture =
      ImageViewer1->HasPicture() ? ImageViewer1->PictureRect() : ImageViewer1->boundingRect();
  PopMsgMenu->Popup(picture.center());
}

QPointF ViewerPage::ZoomAnchor() const {
  const QPoint inView = dxSceneMain->viewport()->mapFromGlobal(QCursor::pos());
  const QPointF inViewer = ImageViewer1->mapFromScene(dxSceneMain->mapToScene(inView));
  const QRectF area = ImageViewer1->boundingRect();
  return area.contains(inViewer) ? inViewer : area.center();
}

void ViewerPage::ImageViewer1WheelTurned(int angleDelta, QPointF position,
                                         Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) {
    ImageViewer1->ZoomAbout(std::pow(kZoomStep, static_cast<double>(angleDelta) / kWheelStep),
                            position);
    return;
  }
  // Fine-grained wheels (touchpads) add up to whole notches; turning back
  // starts afresh.
  if ((FWheelRest > 0 && angleDelta < 0) || (FWheelRest < 0 && angleDelta > 0)) FWheelRest = 0;
  FWheelRest += angleDelta;
  const int notches = FWheelRest / kWheelStep;
  FWheelRest -= notches * kWheelStep;
  // Turned toward the user: on to the next picture.
  if (notches != 0) StepStripPicture(-notches);
}

}  // namespace tessivar
