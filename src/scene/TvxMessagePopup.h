#pragma once

#include <QPointer>

#include <vector>

#include "scene/TvxControl.h"

class QKeyEvent;

namespace tessivar {

// A small panel of buttons that opens centred on a point (the mouse) and
// stays inside its parent; closed, it is hidden. While it is open it behaves
// like a menu: Escape or a press anywhere outside it only closes it, and its
// buttons that take the focus have the keyboard: the first one gets the
// focus as it opens, the arrows (and Tab) move it round them, Enter or Space
// presses the one that has it. Closed, it gives the focus back to the control
// that had it before.
class TvxMessagePopup : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxMessagePopup(QGraphicsItem* parent = nullptr);

  bool IsOpen() const { return Visible(); }
  // Opens centred on `at`, a point of the parent's coordinates.
  void Popup(const QPointF& at);
  void ClosePopup();

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  // Watches the whole scene while open.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The buttons shown that take the focus, in their order.
  std::vector<TvxControl*> Buttons() const;
  // The keys of an open popup; false for those it leaves to others.
  bool KeyPressed(const QKeyEvent& key);
  // Moves the focus `steps` buttons on (back when negative), round from the
  // last to the first.
  void StepFocus(int steps);
  void PressFocused();

  // What had the focus before the popup opened; empty when nothing had.
  QPointer<QGraphicsObject> FFocusBefore;
};

}  // namespace tessivar
