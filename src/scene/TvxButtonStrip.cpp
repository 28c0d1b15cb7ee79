#include "scene/TvxButtonStrip.h"

#include <QGraphicsSceneWheelEvent>

#include <algorithm>

#include "scene/TvxLayout.h"
#include "scene/TvxScrollArrow.h"

namespace tessivar {

TvxButtonStrip::TvxButtonStrip(QGraphicsItem* parent)
    : TvxControl(parent),
      FContent(new TvxLayout(this)),             // owned by the strip
      FArrowLeft(new TvxScrollArrowLeft(this)),  // owned by the strip
      FArrowRight(new TvxScrollArrowRight(this)) {
  setFlag(QGraphicsItem::ItemClipsChildrenToShape);
  // Presses and double clicks between the buttons belong to what lies
  // beneath (the panel that moves and maximises the window); only the
  // wheel is the strip's.
  setAcceptedMouseButtons(Qt::NoButton);
  FArrowLeft->setZValue(1);
  FArrowRight->setZValue(1);
  connect(FArrowLeft, &TvxControl::Clicked, this, [this] { ScrollBy(-kStep); });
  connect(FArrowRight, &TvxControl::Clicked, this, [this] { ScrollBy(kStep); });
  ContentChanged();
}

double TvxButtonStrip::ContentRight() const {
  double right = 0;
  for (QGraphicsItem* item : FContent->childItems()) {
    if (item->isVisible())
      right = std::max(right, item->mapRectToParent(item->boundingRect()).right());
  }
  // The buttons are placed in the parent's coordinates.
  return right - X();
}

double TvxButtonStrip::MaxOffset() const {
  const double overflow = ContentRight() - Width();
  // Scrolled to its end, the last button stands clear of the right arrow.
  return overflow > 0 ? overflow + kArrowWidth : 0;
}

void TvxButtonStrip::ScrollBy(double distance) {
  FOffset += distance;
  ApplyOffset();
}

void TvxButtonStrip::ScrollIntoView(const QGraphicsItem& button) {
  const QRectF shown = button.mapRectToItem(this, button.boundingRect());
  // The arrows show only while the row scrolls.
  const double margin = MaxOffset() > 0 ? kArrowWidth : 0;
  if (shown.left() < margin) {
    ScrollBy(shown.left() - margin);
  } else if (shown.right() > Width() - margin) {
    ScrollBy(shown.right() - (Width() - margin));
  }
}

void TvxButtonStrip::ContentChanged() {
  ApplyOffset();
}

void TvxButtonStrip::SizeChanged() {
  ApplyOffset();
}

void TvxButtonStrip::ApplyOffset() {
  const double most = MaxOffset();
  FOffset = std::clamp(FOffset, 0.0, most);
  FContent->SetPosition(-X() - FOffset, -Y());
  const bool scrolls = most > 0;
  FArrowLeft->SetBounds(0, 0, kArrowWidth, Height());
  FArrowRight->SetBounds(Width() - kArrowWidth, 0, kArrowWidth, Height());
  FArrowLeft->SetVisible(scrolls);
  FArrowRight->SetVisible(scrolls);
}

void TvxButtonStrip::wheelEvent(QGraphicsSceneWheelEvent* event) {
  if (MaxOffset() <= 0) {
    event->ignore();
    return;
  }
  // A notch (120) down or left scrolls towards the row's end.
  ScrollBy(-event->delta() / 120.0 * kStep);
  event->accept();
}

}  // namespace tessivar
