#include "scene/TvxMessagePopup.h"

#include <QPainter>

#include <algorithm>
#include <limits>

TvxMessagePopup::TvxMessagePopup(QGraphicsItem* parent) : TvxControl(parent) {
  setZValue(std::numeric_limits<double>::max());
  SetVisible(false);
}

void TvxMessagePopup::Popup(const QPointF& at) {
  double x = at.x() - Width() / 2;
  double y = at.y() - Height() / 2;
  if (auto* parent = dynamic_cast<TvxControl*>(parentItem())) {
    x = std::clamp(x, 0.0, std::max(0.0, parent->Width() - Width()));
    y = std::clamp(y, 0.0, std::max(0.0, parent->Height() - Height()));
  }
  SetPosition(x, y);
  SetVisible(true);
}

void TvxMessagePopup::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setPen(QColor(0xFF, 0xFF, 0xFF, 0x60));
  painter->setBrush(QColor(0x28, 0x28, 0x28, 0xF0));
  painter->drawRoundedRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}
