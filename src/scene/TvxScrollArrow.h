#pragma once

#include "scene/TvxControl.h"

namespace tessivar {

// A tall translucent arrow at the side of the viewer for the previous or
// next picture; it reacts to clicks and to the mouse entering and leaving.
class TvxScrollArrow : public TvxControl {
  Q_OBJECT

 public:
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  TvxScrollArrow(Qt::ArrowType direction, QGraphicsItem* parent);

 private:
  Qt::ArrowType FDirection;
};

class TvxScrollArrowLeft : public TvxScrollArrow {
  Q_OBJECT

 public:
  explicit TvxScrollArrowLeft(QGraphicsItem* parent = nullptr)
      : TvxScrollArrow(Qt::LeftArrow, parent) {}
};

class TvxScrollArrowRight : public TvxScrollArrow {
  Q_OBJECT

 public:
  explicit TvxScrollArrowRight(QGraphicsItem* parent = nullptr)
      : TvxScrollArrow(Qt::RightArrow, parent) {}
};

}  // namespace tessivar
