/*
 * Paints a translucent rounded panel with a chevron whose size follows the control's shorter side
 * and whose direction is fixed at construction.
 */
#include "scene/TvxScrollArrow.h"

#include <QCursor>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace tessivar {

TvxScrollArrow::TvxScrollArrow(Qt::ArrowType direction, QGraphicsItem* parent)
    : TvxControl(parent), FDirection(direction) {
  setCursor(Qt::PointingHandCursor);
}

void TvxScrollArrow::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(0x00, 0x00, 0x00, 0xA0));
  painter->drawRoundedRect(boundingRect(), 6, 6);
  // A chevron as wide as the arrow allows, centred.
  const double half = std::min(Width(), Height()) * 0.3;
  const QPointF centre = boundingRect().center();
  // In a control 40 x 100, half is 12 and tip is 6 to the right or -6 to the left. The two ends
  // sit at -tip, so changing its sign mirrors the whole chevron.
  const double tip = FDirection == Qt::LeftArrow ? -half / 2 : half / 2;
  const QPolygonF chevron{centre + QPointF(-tip, -half), centre + QPointF(tip, 0),
                          centre + QPointF(-tip, half)};
  painter->setPen(
      QPen(Qt::white, std::max(2.0, half / 4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter->setBrush(Qt::NoBrush);
  painter->drawPolyline(chevron);
}

}  // namespace tessivar
