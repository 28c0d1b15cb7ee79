/*
 * Draws a dotted corner handle and turns a left-button drag on it into a resize of the window of
 * the scene's first view. A press first offers the drag to the platform; only when that fails does
 * it record the starting point and size that the move handler works from, until the release ends
 * the drag.
 */
#include "scene/TvxSizeGrip.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QWindow>

namespace tessivar {

TvxSizeGrip::TvxSizeGrip(QGraphicsItem* parent) : TvxControl(parent) {
  setCursor(Qt::SizeFDiagCursor);
}

QWidget* TvxSizeGrip::Window() const {
  if (scene() == nullptr || scene()->views().isEmpty()) return nullptr;
  return scene()->views().first()->window();
}

void TvxSizeGrip::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  // Three rows of dots stepping down to the corner.
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(0xC0, 0xC0, 0xC0, 0xC0));
  constexpr double kStep = 5;
  for (int row = 0; row < 3; ++row) {
    // Row 0 draws only the last column and row 2 all three, which leaves a triangle in the corner.
    for (int column = 2 - row; column < 3; ++column) {
      painter->drawRect(QRectF(Width() - 4 - (2 - column) * kStep - 2,
                               Height() - 4 - (2 - row) * kStep - 2, 2, 2));
    }
  }
}

void TvxSizeGrip::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  TvxControl::mousePressEvent(event);
  QWidget* window = Window();
  if (event->button() != Qt::LeftButton || window == nullptr) return;
  QWindow* handle = window->windowHandle();
  // On success FFollowing stays false, so the move handler does not resize the window as well.
  if (handle != nullptr && handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge)) return;
  // The platform refused (offscreen, some compositors): follow the mouse.
  FFollowing = true;
  FPressAt = event->screenPos();
  FSizeAtPress = window->size();
}

void TvxSizeGrip::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  QWidget* window = Window();
  if (!FFollowing || window == nullptr) return;
  // Measured from the press in screen coordinates, which do not shift as the window changes size
  // under the grip.
  const QPoint delta = event->screenPos() - FPressAt;
  // From 800 x 600 with a minimum of 400 x 300, a drag of (-500, 20) gives 400 x 620.
  window->resize((FSizeAtPress + QSize(delta.x(), delta.y())).expandedTo(window->minimumSize()));
}

void TvxSizeGrip::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  FFollowing = false;
  TvxControl::mouseReleaseEvent(event);
}

}  // namespace tessivar
