/*
 * Draws a button in layers: the frame, the picture, the caption, and over them a translucent
 * accent glow when the button is marked. The layout is worked out on each paint from the current
 * size and font, with the caption fixed to the bottom and the picture given what is left.
 */
#include "scene/TvxBitmapButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tessivar {

namespace {
constexpr double kGap = 2.0;
}

void TvxBitmapButton::SetBitmap(const QImage& bitmap) {
  FBitmap = bitmap;
  update();
}

void TvxBitmapButton::SetBitmapSize(double size) {
  FBitmapSize = size;
  update();
}

void TvxBitmapButton::SetMarked(bool marked) {
  FMarked = marked;
  update();
}

QRectF TvxBitmapButton::CaptionRect() const {
  const double height = QFontMetricsF(Font()).height();
  return QRectF(0, Height() - height - kGap, Width(), height);
}

QRectF TvxBitmapButton::BitmapRect() const {
  // The picture keeps to the space above the caption, centred in it.
  const double room = std::max(0.0, CaptionRect().top() - 2 * kGap);
  // For a button 60 by 60 with a caption 14 high, the caption starts at 44 and the room is 40, so
  // a bitmap size of 32 is kept and the square lands at (14, 6).
  const double side = std::min({FBitmapSize, Width() - 2 * kGap, room});
  return QRectF((Width() - side) / 2, kGap + (room - side) / 2, side, side);
}

void TvxBitmapButton::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  PaintFrame(painter);
  if (!FBitmap.isNull()) {
    // Fit the picture into its square without distorting it.
    const QRectF square = BitmapRect();
    QSizeF size = FBitmap.size().scaled(square.size().toSize(), Qt::KeepAspectRatio);
    const QRectF target(square.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter->drawImage(target, FBitmap);
  }
  PaintCaption(painter, CaptionRect());
  if (FMarked) {
    QColor glow = AccentColor();
    glow.setAlpha(0x40);
    painter->setBrush(glow);
    painter->setPen(QPen(AccentColor(), 2));
    // Drawn 1 inside the edge so that the pen, 2 wide, does not reach past the bounding rectangle.
    painter->drawRoundedRect(boundingRect().adjusted(1, 1, -1, -1), 4, 4);
  }
}

}  // namespace tessivar
