#pragma once

#include "scene/TvxControl.h"

namespace tessivar {

// A small panel of buttons that opens centred on a point (the mouse) and
// stays inside its parent; closed, it is hidden. While it is open it behaves
// like a menu: Escape or a press anywhere outside it only closes it.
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
};

}  // namespace tessivar
