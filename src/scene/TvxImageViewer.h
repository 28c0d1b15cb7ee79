#pragma once

#include <QImage>

#include "scene/TvxControl.h"

// Shows one picture scaled to fit the control (up or down, keeping its
// proportions), centred. Clicks and mouse moves come as TvxControl signals.
class TvxImageViewer : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxImageViewer(QGraphicsItem* parent = nullptr);

  // The picture as loaded, at its own size.
  QImage Bitmap() const { return FBitmap; }
  void SetBitmap(const QImage& bitmap);
  // Decodes the picture file at full size into the viewer; false, with the
  // old picture kept, when the file cannot be read as a picture.
  bool LoadFromFile(const QString& path);
  // Where the picture is drawn, in the viewer's coordinates.
  QRectF PictureRect() const;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QImage FBitmap;
};
