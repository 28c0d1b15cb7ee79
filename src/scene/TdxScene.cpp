/*
 * Shows a graphics scene whose root layout is kept at the size of the viewport, and turns input
 * into two side effects: navigation keys and mouse presses are reported to the focus frame, and a
 * left press that no control accepted moves the window. Such a drag is handed to the platform
 * where possible; otherwise the press, move and release handlers carry it out together through
 * FDragging and the two start points.
 */
#include "scene/TdxScene.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include "scene/SceneAccessibility.h"
#include "scene/TvxLayout.h"

namespace tessivar {

TdxScene::TdxScene(QWidget* parent)
    : QGraphicsView(parent),
      FScene(new QGraphicsScene(this)),
      FRoot(new TvxLayout()),
      FFocusFrame(*FScene) {
  // Screen readers reach the controls through the interfaces it installs.
  InstallSceneAccessibility();
  setScene(FScene);
  // Without this, a press on empty background would clear the scene's focus.
  FScene->setStickyFocus(true);
  FScene->addItem(FRoot);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                 QPainter::SmoothPixmapTransform);
  setMouseTracking(true);
  SetFillColor(FFillColor);
}

void TdxScene::SetFillColor(const QColor& color) {
  FFillColor = color;
  setBackgroundBrush(color);
}

QColor TdxScene::AmbientColorOf(const QGraphicsScene* scene) {
  if (scene != nullptr) {
    for (QGraphicsView* view : scene->views()) {
      if (auto* dxScene = qobject_cast<TdxScene*>(view)) return dxScene->AmbientColor();
    }
  }
  return Qt::black;
}

// Caught here and not in keyPressEvent, because QWidget::event can use up Tab and Backtab to move
// the focus before that handler is called. The key is only noted, then passed on as usual.
bool TdxScene::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      // A menu opened from the keyboard is gone through with it.
      case Qt::Key_Menu:
        FFocusFrame.KeyboardUsed();
        break;
      case Qt::Key_F10:
        if (key->modifiers().testFlag(Qt::ShiftModifier)) FFocusFrame.KeyboardUsed();
        break;
      default:
        break;
    }
  }
  return QGraphicsView::event(event);
}

void TdxScene::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  const QSize size = viewport()->size();
  FScene->setSceneRect(0, 0, size.width(), size.height());
  FRoot->SetSize(size.width(), size.height());
}

void TdxScene::mousePressEvent(QMouseEvent* event) {
  FFocusFrame.MouseUsed();
  // Mouse events arrive accepted, so the flag is cleared first; if it is set after the base call,
  // an item in the scene took the press.
  event->ignore();
  QGraphicsView::mousePressEvent(event);
  // Only a press that no control took drags the window.
  if (!FAllowDrag || event->button() != Qt::LeftButton || event->isAccepted()) return;
  QWidget* top = window();
  if (top->windowHandle() != nullptr && top->windowHandle()->startSystemMove()) return;
  // The platform does not move windows for us (offscreen, some compositors).
  FDragging = true;
  FDragStart = event->globalPosition().toPoint();
  FWindowStart = top->pos();
}

void TdxScene::mouseMoveEvent(QMouseEvent* event) {
  if (FDragging) {
    // Global positions are used because local ones shift as the window moves. A window at (100,
    // 50) pressed at (300, 200) goes to (110, 45) when the mouse reaches (310, 195).
    window()->move(FWindowStart + event->globalPosition().toPoint() - FDragStart);
    return;
  }
  QGraphicsView::mouseMoveEvent(event);
}

void TdxScene::mouseReleaseEvent(QMouseEvent* event) {
  FDragging = false;
  QGraphicsView::mouseReleaseEvent(event);
}

}  // namespace tessivar
