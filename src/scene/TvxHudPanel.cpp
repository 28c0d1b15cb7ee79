/*
 * Paints a rounded box whose grey darkens from top to bottom, partly see-through.
 */
#include "scene/TvxHudPanel.h"

#include <QLinearGradient>
#include <QPainter>

namespace tessivar {

void TvxHudPanel::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  // Half a unit inwards, the one-unit edge line falls wholly inside the bounding rectangle.
  const QRectF box = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient face(box.topLeft(), box.bottomLeft());
  face.setColorAt(0, QColor(0x40, 0x40, 0x40, 0xE0));
  face.setColorAt(1, QColor(0x10, 0x10, 0x10, 0xE0));
  painter->setPen(QColor(0xFF, 0xFF, 0xFF, 0x40));
  painter->setBrush(face);
  painter->drawRoundedRect(box, 4, 4);
}

}  // namespace tessivar
