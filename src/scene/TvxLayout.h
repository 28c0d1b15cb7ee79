#pragma once

#include "scene/TvxControl.h"

namespace tessivar {

// An invisible container that only places its children.
class TvxLayout : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxLayout(QGraphicsItem* parent = nullptr) : TvxControl(parent) { SetHitTest(false); }
};

}  // namespace tessivar
