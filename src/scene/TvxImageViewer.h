#pragma once

#include <QImage>
#include <QPointF>

#include <optional>

#include "scene/TvxControl.h"

// Shows one picture scaled to fit the control (up or down, keeping its
// proportions), centred: the best fit, where every loaded picture starts. It
// can be zoomed about a point and, zoomed, dragged to pan; a drag is not a
// click. Clicks and mouse moves come as TvxControl signals.
//
// The scale stays between the smaller of the best fit and the actual size and
// the larger of the best fit and 32 units per pixel. A zoomed picture always
// covers the viewer along an axis where it is larger than the viewer and is
// centred along one where it is smaller.
class TvxImageViewer : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxImageViewer(QGraphicsItem* parent = nullptr);

  // The picture as loaded, at its own size.
  QImage Bitmap() const { return FBitmap; }
  // Shows the picture at the best fit.
  void SetBitmap(const QImage& bitmap);
  // Decodes the picture file at full size, turned upright as its orientation
  // tag says, into the viewer; false, with the old picture and its zoom kept,
  // when the file cannot be read as a picture.
  bool LoadFromFile(const QString& path);
  // Where the picture is drawn, in the viewer's coordinates.
  QRectF PictureRect() const;

  // Viewer units per picture pixel, as drawn now.
  double Scale() const;
  // Whether the picture is shown at another scale than the best fit.
  bool Zoomed() const { return FZoomed; }
  // Multiplies the scale by `factor`, keeping the picture point under
  // `anchor` (viewer coordinates) where it is as far as the picture may stay
  // there. A zoom that reaches or passes the best fit lands on it.
  void ZoomAbout(double factor, QPointF anchor);
  // One picture pixel to one device pixel, about the viewer's centre.
  void ShowActualSize();
  void ShowBestFit();

 signals:
  // The wheel turned over the viewer: the angle delta (eighths of a degree)
  // of the axis it mostly turned along, the position in viewer coordinates.
  // The viewer leaves acting on it to whoever listens.
  void WheelTurned(int angleDelta, QPointF position, Qt::KeyboardModifiers modifiers);

 public:
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void wheelEvent(QGraphicsSceneWheelEvent* event) override;
  void SizeChanged() override;

 private:
  // A left-button press on a zoomed picture, until its release.
  struct PanGesture {
    QPointF last;  // the mouse at the last move, viewer coordinates
    bool dragged = false;
  };

  double BestFitScale() const;
  double ActualSizeScale() const;
  // Shows the picture at `scale`, clamped to the bounds, keeping the picture
  // point under `anchor` where it is as far as it may.
  void ApplyScale(double scale, QPointF anchor);
  // The picture point to show at the viewer's centre nearest to `centre`
  // that keeps the zoomed picture placed as the class comment says.
  QPointF ClampedCentre(QPointF centre) const;
  void UpdateCursor();

  QImage FBitmap;
  bool FZoomed = false;
  // While zoomed: the scale and the picture point (in picture pixels) at the
  // viewer's centre.
  double FScale = 1;
  QPointF FCentre;
  std::optional<PanGesture> FPan;
};
