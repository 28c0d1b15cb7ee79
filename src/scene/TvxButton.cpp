/*
 * Paints push buttons from two shared pieces, a shaded frame and a centred caption. The frame
 * takes its shade from the pressed and hovered state at the time of painting; the flat button
 * differs only in leaving the frame out when neither holds.
 */
#include "scene/TvxButton.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include "scene/SceneAccessibility.h"

namespace tessivar {

namespace {
constexpr int kFontPixels = 12;
constexpr double kCornerRadius = 3.0;
const QColor kCaptionColor(0xF0, 0xF0, 0xF0);
// Room kept between a caption and the button's sides.
constexpr double kCaptionInset = 2.0;
}  // namespace

TvxButton::TvxButton(QGraphicsItem* parent) : TvxControl(parent) {
  FFont.setPixelSize(kFontPixels);
  setCursor(Qt::PointingHandCursor);
}

void TvxButton::SetText(const QString& text) {
  // An unchanged text causes neither a repaint nor an announcement to assistive technology.
  if (text == FText) return;
  FText = text;
  update();
  AnnounceNameChanged(this);
}

void TvxButton::PaintFrame(QPainter* painter) const {
  // Half a unit in on each side, so that an outline one unit wide stays within the bounding
  // rectangle.
  const QRectF box = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient face(box.topLeft(), box.bottomLeft());
  // Pressed wins over hovered. The lift is added to all three channels, which run from 36 (0x38 -
  // 20) to 142 (0x70 + 30) and so stay valid colour values.
  const int lift = Pressed() ? -20 : (Hovered() ? 30 : 0);
  face.setColorAt(0, QColor(0x70 + lift, 0x70 + lift, 0x70 + lift));
  face.setColorAt(1, QColor(0x38 + lift, 0x38 + lift, 0x38 + lift));
  painter->setPen(QColor(0x18, 0x18, 0x18));
  painter->setBrush(face);
  painter->drawRoundedRect(box, kCornerRadius, kCornerRadius);
}

void TvxButton::PaintCaption(QPainter* painter, const QRectF& area) const {
  if (FText.isEmpty()) return;
  painter->setFont(FFont);
  painter->setPen(kCaptionColor);
  // A caption too long for its button ends in an ellipsis instead of running
  // past both sides.
  const QRectF room = area.adjusted(kCaptionInset, 0, -kCaptionInset, 0);
  const QString shown = QFontMetricsF(FFont).elidedText(FText, Qt::ElideRight, room.width());
  painter->drawText(room, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void TvxButton::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  PaintFrame(painter);
  PaintCaption(painter, boundingRect());
}

void TvxSpeedButton::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (Hovered() || Pressed()) PaintFrame(painter);
  PaintCaption(painter, boundingRect());
}

}  // namespace tessivar
