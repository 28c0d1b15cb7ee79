#pragma once

#include <QColor>
#include <QImage>

#include "scene/TvxButton.h"

namespace tessivar {

// A button with a square picture above its caption (the preview cells and
// the block bar).
class TvxBitmapButton : public TvxButton {
  Q_OBJECT

 public:
  using TvxButton::TvxButton;

  QImage Bitmap() const { return FBitmap; }
  void SetBitmap(const QImage& bitmap);
  // Empties the picture (the cell shows no picture until one is loaded).
  void ClearBitmap() { SetBitmap(QImage()); }
  double BitmapSize() const { return FBitmapSize; }
  void SetBitmapSize(double size);
  // A marked button (the open block's) wears a frame in the accent colour
  // until it is unmarked.
  bool Marked() const { return FMarked; }
  void SetMarked(bool marked);
  static QColor AccentColor() { return QColor(0xFA, 0x8E, 0x29); }

  // Where the picture and the caption are drawn, in the button's coordinates.
  QRectF BitmapRect() const;
  QRectF CaptionRect() const;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QImage FBitmap;
  double FBitmapSize = 32;
  bool FMarked = false;
};

}  // namespace tessivar
