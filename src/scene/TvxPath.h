#pragma once

#include <QPainterPath>

#include "scene/TvxControl.h"

namespace tessivar {

// A vector icon: a painter path scaled to fit the control, keeping its
// proportions, filled with one colour. It lets the mouse through to the
// control beneath (the button it decorates).
class TvxPath : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxPath(QGraphicsItem* parent = nullptr);

  QPainterPath Path() const { return FPath; }
  void SetPath(const QPainterPath& path);
  QColor FillColor() const { return FFillColor; }
  void SetFillColor(const QColor& color);

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QPainterPath FPath;
  QColor FFillColor{0xFF, 0xFF, 0xFF};
};

}  // namespace tessivar
