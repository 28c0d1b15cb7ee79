/*
 * Draws a ring of lines whose brightness depends on their distance behind a phase that a timer
 * advances. The running timer is itself the enabled state, so there is no separate flag to keep in
 * step.
 */
#include "scene/TvxAniIndicator.h"

#include <QPainter>

#include <algorithm>

namespace tessivar {

namespace {
constexpr int kLines = 12;
constexpr int kStepMs = 80;
}  // namespace

TvxAniIndicator::TvxAniIndicator(QGraphicsItem* parent) : TvxControl(parent) {
  SetHitTest(false);
  FTimer.setInterval(kStepMs);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    FPhase = (FPhase + 1) % kLines;
    // The phase goes on while the item is hidden; just the repaint is skipped.
    if (isVisible()) update();
  });
}

void TvxAniIndicator::SetEnabled(bool enabled) {
  if (enabled) {
    FTimer.start();
  } else {
    FTimer.stop();
  }
  update();
}

void TvxAniIndicator::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const double radius = std::min(Width(), Height()) / 2;
  if (radius <= 0) return;
  painter->translate(boundingRect().center());
  for (int line = 0; line < kLines; ++line) {
    // Lines fade the farther they trail behind the bright one.
    const int behind = (FPhase - line + kLines) % kLines;
    // The leading line has alpha 255 and the last of the trail, 11 behind, has 255 - 183 = 72.
    // When disabled, the lines share a dim 60.
    const int alpha = Enabled() ? 255 - behind * 200 / kLines : 60;
    painter->setPen(QPen(QColor(0xFF, 0xFF, 0xFF, alpha), std::max(1.5, radius / 8), Qt::SolidLine,
                         Qt::RoundCap));
    painter->drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.95));
    painter->rotate(360.0 / kLines);
  }
}

}  // namespace tessivar
