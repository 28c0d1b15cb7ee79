#pragma once

#include "scene/TvxControl.h"

class QGraphicsSceneWheelEvent;

namespace tessivar {

class TvxLayout;
class TvxScrollArrowLeft;
class TvxScrollArrowRight;

// A row of buttons that may be wider than the room it has: what lies outside
// is clipped, and the row scrolls sideways with the wheel or two small arrows
// at its ends, which show only while the row does not fit. Buttons go into
// Content(), placed in the strip's parent's coordinates, so a row laid out
// for the parent keeps its places until it is scrolled.
class TvxButtonStrip : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxButtonStrip(QGraphicsItem* parent = nullptr);

  TvxLayout* Content() const { return FContent; }
  TvxScrollArrowLeft* ArrowLeft() const { return FArrowLeft; }
  TvxScrollArrowRight* ArrowRight() const { return FArrowRight; }
  // How far the row is scrolled, 0 (its start) to MaxOffset().
  double Offset() const { return FOffset; }
  double MaxOffset() const;
  // Scrolls by `distance` (towards the row's end when positive), held inside
  // the row.
  void ScrollBy(double distance);
  // Scrolls as little as brings `button`, one of Content()'s, wholly into
  // view, clear of the arrows.
  void ScrollIntoView(const QGraphicsItem& button);
  // Takes a change of the buttons (added, moved, resized) into account.
  void ContentChanged();

  static constexpr double kArrowWidth = 16;
  // What one arrow click or one wheel notch scrolls.
  static constexpr double kStep = 80;

 protected:
  void SizeChanged() override;
  void wheelEvent(QGraphicsSceneWheelEvent* event) override;

 private:
  // The right edge of the rightmost button, in the strip's coordinates when
  // not scrolled.
  double ContentRight() const;
  void ApplyOffset();

  TvxLayout* FContent;
  TvxScrollArrowLeft* FArrowLeft;
  TvxScrollArrowRight* FArrowRight;
  double FOffset = 0;
};

}  // namespace tessivar
