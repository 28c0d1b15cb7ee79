#pragma once

#include "scene/TvxControl.h"

// An invisible container that only places its children.
class TvxLayout : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxLayout(QGraphicsItem* parent = nullptr) : TvxControl(parent) { SetHitTest(false); }
};
