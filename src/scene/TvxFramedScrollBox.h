#pragma once

#include "scene/TvxControl.h"

namespace tessivar {

class TvxLayout;

// A framed box whose content plane scrolls inside it: put the content (a
// layout of cells) on Content() at any position and size; the box scrolls
// over the extent of what is visible there, by the mouse wheel or ScrollTo.
class TvxFramedScrollBox : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxFramedScrollBox(QGraphicsItem* parent = nullptr);

  TvxLayout* Content() const { return FContent; }
  // The right and bottom edges of the visible controls on the content plane.
  QSizeF ContentSize() const;
  // The content point shown at the top left corner of the box's inside.
  QPointF ScrollPosition() const { return FScrollPosition; }
  // Scrolls as close to `position` as the content allows.
  void ScrollTo(const QPointF& position);
  // Scrolls as little as brings `item`, one on the content plane, wholly
  // into view with a little room around it.
  void ScrollIntoView(const QGraphicsItem& item);
  // The size of the box's inside, where the content shows.
  QSizeF ViewSize() const;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 signals:
  // Another part of the content is in view: the box scrolled or changed size.
  void ViewChanged();

 protected:
  void wheelEvent(QGraphicsSceneWheelEvent* event) override;
  void SizeChanged() override;

 private:
  // Whether `exposed`, a part of the box drawn through `toDevice`, lies
  // wholly inside it, clear of the frame and the scroll bar.
  bool ClearOfFrameAndBar(const QRectF& exposed, const QTransform& toDevice) const;

  TvxLayout* FClip;     // owned by this box as its child item
  TvxLayout* FContent;  // owned by FClip
  QPointF FScrollPosition;
};

}  // namespace tessivar
