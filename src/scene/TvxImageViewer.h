#pragma once

#include <QImage>

#include "scene/TvxControl.h"

// Shows one picture scaled to fit the control (up or down, keeping its
// proportions), centred: the best fit, where every loaded picture starts. It
// can be zoomed about a point and, zoomed, dragged to pan; a drag is not a
// click. Clicks and mouse moves come as TvxControl signals.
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

  // Viewer units per picture pixel, as drawn now.
  double Scale() const;
  // Whether the picture is shown at another scale than the best fit.
  bool Zoomed() const;
  // Multiplies the scale by `factor`, keeping the picture point under
  // `anchor` (viewer coordinates) where it is.
  void ZoomAbout(double factor, QPointF anchor);
  // One picture pixel to one device pixel, about the viewer's centre.
  void ShowActualSize();
  void ShowBestFit();

 signals:
  // The wheel turned over the viewer (angle delta in eighths of a degree).
  void WheelTurned(int angleDelta, QPointF position, Qt::KeyboardModifiers modifiers);

 public:
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QImage FBitmap;
};
