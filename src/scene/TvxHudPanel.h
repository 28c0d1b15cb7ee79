#pragma once

#include "scene/TvxControl.h"

namespace tessivar {

// A translucent dark panel with a thin light edge that other controls sit on.
class TvxHudPanel : public TvxControl {
  Q_OBJECT

 public:
  using TvxControl::TvxControl;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

}  // namespace tessivar
