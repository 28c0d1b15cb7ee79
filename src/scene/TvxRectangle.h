#pragma once

#include "scene/TvxControl.h"

namespace tessivar {

// A filled rectangle with a one-pixel black border on all four sides.
class TvxRectangle : public TvxControl {
  Q_OBJECT

 public:
  using TvxControl::TvxControl;

  void SetFillColor(const QColor& color);

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QColor FFillColor{0xFF, 0xFF, 0xFF};
};

}  // namespace tessivar
