#pragma once

#include <QPoint>
#include <QSize>

#include "scene/TvxControl.h"

namespace tessivar {

// The resize handle of a borderless window: dragging it resizes the window
// it is shown in, by the system where the platform offers that, else by
// following the mouse.
class TvxSizeGrip : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxSizeGrip(QGraphicsItem* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

 private:
  QWidget* Window() const;

  bool FFollowing = false;
  QPoint FPressAt;
  QSize FSizeAtPress;
};

}  // namespace tessivar
