/*
 * Draws a path scaled and centred in the control; the fit is worked out in each paint, so the
 * setters only store and request a repaint.
 */
#include "scene/TvxPath.h"

#include <QPainter>

#include <algorithm>

namespace tessivar {

TvxPath::TvxPath(QGraphicsItem* parent) : TvxControl(parent) {
  SetHitTest(false);
}

void TvxPath::SetPath(const QPainterPath& path) {
  FPath = path;
  update();
}

void TvxPath::SetFillColor(const QColor& color) {
  FFillColor = color;
  update();
}

void TvxPath::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QRectF source = FPath.boundingRect();
  // An empty side would make the divisions below divide by zero.
  if (source.isEmpty() || Width() <= 0 || Height() <= 0) return;
  // A 20 x 10 path in a 40 x 40 control gets min(2, 4) = 2 and is drawn 40 x 20, 10 down from the
  // top.
  const double scale = std::min(Width() / source.width(), Height() / source.height());
  painter->save();
  painter->translate((Width() - source.width() * scale) / 2,
                     (Height() - source.height() * scale) / 2);
  painter->scale(scale, scale);
  painter->translate(-source.topLeft());
  painter->fillPath(FPath, FFillColor);
  painter->restore();
}

}  // namespace tessivar
