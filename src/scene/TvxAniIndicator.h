#pragma once

#include <QTimer>

#include "scene/TvxControl.h"

namespace tessivar {

// The busy spinner: a ring of short lines whose bright one goes round while
// the indicator is enabled.
class TvxAniIndicator : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxAniIndicator(QGraphicsItem* parent = nullptr);

  bool Enabled() const { return FTimer.isActive(); }
  void SetEnabled(bool enabled);
  // The line drawn brightest, 0 to 11; it advances while enabled.
  int Phase() const { return FPhase; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QTimer FTimer;
  int FPhase = 0;
};

}  // namespace tessivar
