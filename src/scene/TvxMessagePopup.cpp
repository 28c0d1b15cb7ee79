/*
 * Places a panel inside its parent and, while it is open, filters the events of the whole scene to
 * decide when it closes. Popup positions and shows the panel, then installs the filter; ClosePopup
 * removes the filter and hides the panel. The filter calls ClosePopup on Escape, on an outside
 * press, or on the first event it sees after the parent was hidden.
 */
#include "scene/TvxMessagePopup.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace tessivar {

TvxMessagePopup::TvxMessagePopup(QGraphicsItem* parent) : TvxControl(parent) {
  setZValue(std::numeric_limits<double>::max());
  SetVisible(false);
}

void TvxMessagePopup::Popup(const QPointF& at) {
  double x = at.x() - Width() / 2;
  double y = at.y() - Height() / 2;
  if (auto* parent = dynamic_cast<TvxControl*>(parentItem())) {
    // In a parent 300 wide, a panel 100 wide opened at x = 290 would start at 240 and is held at
    // 200. The inner max keeps the upper bound from falling below zero, which std::clamp does not
    // allow, when the panel is wider than its parent.
    x = std::clamp(x, 0.0, std::max(0.0, parent->Width() - Width()));
    y = std::clamp(y, 0.0, std::max(0.0, parent->Height() - Height()));
  }
  SetPosition(x, y);
  SetVisible(true);
  if (QGraphicsScene* shown = scene()) shown->installEventFilter(this);
}

void TvxMessagePopup::ClosePopup() {
  if (QGraphicsScene* shown = scene()) shown->removeEventFilter(this);
  SetVisible(false);
}

bool TvxMessagePopup::eventFilter(QObject*, QEvent* event) {
  if (!IsOpen()) return false;
  // Hidden with its parent, it is no longer there to be closed by the user.
  if (!isVisible()) {
    ClosePopup();
    return false;
  }
  switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseDoubleClick: {
      auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
      // Both sides are in scene coordinates; a press inside goes on to the panel's own items.
      if (sceneBoundingRect().contains(mouse->scenePos())) return false;
      ClosePopup();
      // Taken: the press reaches nothing beneath, so it has no other effect.
      mouse->accept();
      return true;
    }
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
      ClosePopup();
      return true;
    default:
      return false;
  }
}

void TvxMessagePopup::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setPen(QColor(0xFF, 0xFF, 0xFF, 0x60));
  painter->setBrush(QColor(0x28, 0x28, 0x28, 0xF0));
  painter->drawRoundedRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

}  // namespace tessivar
