#include "scene/TvxFramedScrollBox.h"

#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

#include "scene/TvxLayout.h"

namespace tessivar {

namespace {
constexpr double kFrame = 1;
constexpr double kWheelStepPixels = 60;
constexpr double kBarWidth = 6;
}  // namespace

TvxFramedScrollBox::TvxFramedScrollBox(QGraphicsItem* parent)
    : TvxControl(parent), FClip(new TvxLayout(this)), FContent(new TvxLayout(FClip)) {
  FClip->setFlag(ItemClipsChildrenToShape);
  FClip->SetPosition(kFrame, kFrame);
  // What a repaint exposes, so that one inside the content leaves the frame
  // and the bar alone.
  setFlag(ItemUsesExtendedStyleOption);
}

bool TvxFramedScrollBox::ClearOfFrameAndBar(const QRectF& exposed,
                                            const QTransform& toDevice) const {
  // Under a turn the exposed rectangle is only an estimate of what shows.
  if (exposed.isEmpty() || toDevice.type() > QTransform::TxScale) return false;
  // A pixel to spare beside the frame's line and the bar's rounded ends.
  const QRectF clear =
      boundingRect().adjusted(kFrame + 1, kFrame + 1, -(kFrame + kBarWidth + 3), -(kFrame + 1));
  return clear.contains(exposed);
}

QSizeF TvxFramedScrollBox::ViewSize() const {
  return QSizeF(std::max(0.0, Width() - 2 * kFrame), std::max(0.0, Height() - 2 * kFrame));
}

QSizeF TvxFramedScrollBox::ContentSize() const {
  // A default QSizeF is -1 by -1, so with no visible control the result stays negative; ScrollTo
  // and paint both allow for that.
  QSizeF extent;
  for (QGraphicsItem* item : FContent->childItems()) {
    auto* control = dynamic_cast<TvxControl*>(item);
    if (control == nullptr || !control->Visible()) continue;
    extent = extent.expandedTo(
        QSizeF(control->X() + control->Width(), control->Y() + control->Height()));
  }
  return extent;
}

void TvxFramedScrollBox::ScrollTo(const QPointF& position) {
  const QSizeF content = ContentSize();
  const QSizeF view = ViewSize();
  const QPointF before = FScrollPosition;
  // The inner max keeps the upper bound from falling below 0, as std::clamp needs: content 300
  // high in a view of 100 scrolls from 0 to 200, content of 80 stays at 0.
  FScrollPosition =
      QPointF(std::clamp(position.x(), 0.0, std::max(0.0, content.width() - view.width())),
              std::clamp(position.y(), 0.0, std::max(0.0, content.height() - view.height())));
  FContent->SetPosition(-FScrollPosition.x(), -FScrollPosition.y());
  update();
  if (FScrollPosition != before) emit ViewChanged();
}

void TvxFramedScrollBox::ScrollIntoView(const QGraphicsItem& item) {
  // Room for the focus frame drawn around it.
  constexpr double kRoom = 4;
  const QRectF wanted =
      item.mapRectToItem(FContent, item.boundingRect()).adjusted(-kRoom, -kRoom, kRoom, kRoom);
  const QRectF view(FScrollPosition, ViewSize());
  QPointF to = FScrollPosition;
  if (wanted.top() < view.top()) {
    to.setY(wanted.top());
  } else if (wanted.bottom() > view.bottom()) {
    to.setY(wanted.bottom() - view.height());
  }
  if (wanted.left() < view.left()) {
    to.setX(wanted.left());
  } else if (wanted.right() > view.right()) {
    to.setX(wanted.right() - view.width());
  }
  ScrollTo(to);
}

void TvxFramedScrollBox::SizeChanged() {
  const QSizeF view = ViewSize();
  FClip->SetSize(view.width(), view.height());
  FContent->SetSize(view.width(), view.height());
  const QPointF before = FScrollPosition;
  // A larger view shortens the scroll range, so the old position may now lie past its end and is
  // clamped again.
  ScrollTo(FScrollPosition);
  // A scroll has told already.
  if (FScrollPosition == before) emit ViewChanged();
}

void TvxFramedScrollBox::wheelEvent(QGraphicsSceneWheelEvent* event) {
  // One wheel notch is a delta of 120: turned away from the user it gives -60, towards the start
  // of the content.
  const double step = -event->delta() / 120.0 * kWheelStepPixels;
  if (event->orientation() == Qt::Horizontal) {
    ScrollTo(FScrollPosition + QPointF(step, 0));
  } else {
    ScrollTo(FScrollPosition + QPointF(0, step));
  }
  event->accept();
}

void TvxFramedScrollBox::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                               QWidget*) {
  // A cell's picture arriving repaints the cell only: the frame's long line
  // is not stroked again for it.
  if (ClearOfFrameAndBar(option->exposedRect, painter->worldTransform())) return;
  painter->setPen(QColor(0x60, 0x60, 0x60));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5));
  // A thin bar on the right shows where the view is when the content is taller.
  const double content = ContentSize().height();
  const double view = ViewSize().height();
  if (content <= view || content <= 0) return;
  const double length = view * view / content;
  const double top = kFrame + FScrollPosition.y() * view / content;
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(0xFF, 0xFF, 0xFF, 0x50));
  painter->drawRoundedRect(QRectF(Width() - kFrame - kBarWidth - 1, top, kBarWidth, length), 3, 3);
}

}  // namespace tessivar
