#pragma once

#include <QBrush>
#include <QColor>
#include <QGradientStops>
#include <QRectF>

namespace tessivar {

// A fill of the scene: nothing, one colour, or a linear gradient that runs
// from the top of the filled rectangle to its bottom.
class TvxBrush {
 public:
  TvxBrush() = default;
  static TvxBrush Solid(const QColor& color);
  static TvxBrush Linear(const QColor& from, const QColor& to);
  static TvxBrush Linear(const QGradientStops& stops);

  bool IsNone() const { return FStops.isEmpty(); }
  QBrush ForRect(const QRectF& rect) const;

 private:
  explicit TvxBrush(QGradientStops stops) : FStops(std::move(stops)) {}

  QGradientStops FStops;
};

}  // namespace tessivar
