#pragma once

#include "scene/TvxLayout.h"

namespace tessivar {

// A region of the window that divides its space among the layers and
// layouts it holds.
class TdxGUILayout : public TvxLayout {
  Q_OBJECT

 public:
  using TvxLayout::TvxLayout;
};

}  // namespace tessivar
