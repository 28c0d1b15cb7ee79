/*
 * Paints a filled, outlined box and schedules a repaint when its colour is set.
 */
#include "scene/TvxRectangle.h"

#include <QPainter>

namespace tessivar {

void TvxRectangle::SetFillColor(const QColor& color) {
  FFillColor = color;
  update();
}

void TvxRectangle::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setPen(Qt::black);
  painter->setBrush(FFillColor);
  // Half the pen lies outside the path, so the inset keeps the border within bounds.
  painter->drawRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace tessivar
