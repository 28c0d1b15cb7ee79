/*
 * Keeps a fill as a list of gradient stops whose count decides the brush: none paints nothing, one
 * is a plain colour, more make a gradient.
 */
#include "scene/TvxBrush.h"

#include <QLinearGradient>

namespace tessivar {

TvxBrush TvxBrush::Solid(const QColor& color) {
  return TvxBrush({{0.0, color}});
}

TvxBrush TvxBrush::Linear(const QColor& from, const QColor& to) {
  return TvxBrush({{0.0, from}, {1.0, to}});
}

TvxBrush TvxBrush::Linear(const QGradientStops& stops) {
  return TvxBrush(stops);
}

QBrush TvxBrush::ForRect(const QRectF& rect) const {
  if (FStops.isEmpty()) return Qt::NoBrush;
  if (FStops.size() == 1) return FStops.first().second;
  // The gradient's ends come from the rectangle, so the brush suits that rectangle alone.
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setStops(FStops);
  return gradient;
}

}  // namespace tessivar
