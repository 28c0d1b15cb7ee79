#include "ui/TitleIcons.h"

#include <QRectF>

namespace tessivar {

namespace {

QPainterPath Frame(const QRectF& outer, double stroke) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  path.addRect(outer);
  path.addRect(outer.adjusted(stroke, stroke, -stroke, -stroke));
  return path;
}

}  // namespace

QPainterPath MaximiseIcon() {
  return Frame(QRectF(0, 0, 12, 12), 2);
}

QPainterPath RestoreIcon() {
  // The front frame whole, the one behind it only where it shows.
  const QPainterPath front = Frame(QRectF(0, 3, 9, 9), 1.5);
  QPainterPath behind = Frame(QRectF(3, 0, 9, 9), 1.5);
  QPainterPath covered;
  covered.addRect(QRectF(0, 3, 9, 9));
  return front.united(behind.subtracted(covered));
}

}  // namespace tessivar
