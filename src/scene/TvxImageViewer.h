#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>

#include <optional>

#include "scene/TvxControl.h"
#include "scene/ViewerPictureDecode.h"

namespace tessivar {

class ViewerPictureLoader;
struct ViewerDecode;

// Shows one picture scaled to fit the control (up or down, keeping its
// proportions), centred: the best fit, where every loaded picture starts. It
// can be zoomed about a point and, zoomed, dragged to pan; a drag is not a
// click. Clicks and mouse moves come as TvxControl signals.
//
// A picture may be shown from a smaller decode of its file: the scale
// arithmetic stays that of the picture's own size and the decode is drawn
// scaled. Drawn larger than the decode, a sharper one is asked of the picture
// source: fitted to the viewer again, or at full resolution once zoomed. A
// change of the viewer's size has the source fit what it holds to the new
// size, the pictures decoded ahead included.
//
// The scale stays between the smaller of the best fit and the actual size and
// the larger of the best fit and 32 units per pixel. A zoomed picture always
// covers the viewer along an axis where it is larger than the viewer and is
// centred along one where it is smaller.
class TvxImageViewer : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxImageViewer(QGraphicsItem* parent = nullptr);

  // The picture at its own size, in sRGB as shown. When the viewer holds a smaller decode,
  // the full one is taken from the picture source or decoded from the file
  // here, on the calling thread; the smaller decode when the file no longer
  // gives the same picture.
  QImage Bitmap() const;
  // The picture at its own size in its own colours (the profile embedded in
  // its file on it), from its file only as it was when shown; null when that
  // can no longer be had (the file changed or went, or its full decode
  // fails). What a save must write, or nothing.
  QImage OwnPixels() const;
  // Whether a picture is shown at all.
  bool HasPicture() const { return !FPictureSize.isEmpty(); }
  // Shows the picture at the best fit.
  void SetBitmap(const QImage& bitmap);
  // Shows `decode`, made from the file `path`, at the best fit.
  void ShowDecoded(const QString& path, const ViewerDecode& decode);
  // Shows no picture but `text`, centred, until the next picture comes.
  void ShowNotice(const QString& text);
  QString Notice() const { return FNotice; }
  // The file of a picture shown from a decode, and whether it still carries
  // the stamp it had when it was read: a save may then copy it as it is.
  QString File() const { return FFile; }
  bool FileUnchanged() const;
  // Where sharper decodes of a picture shown by ShowDecoded come from.
  void SetPictureSource(ViewerPictureLoader* source);
  // The box, in device pixels, a picture is decoded to fit to be shown at
  // the best fit: the viewer's size, no larger than its screen's.
  QSize DecodeBox() const;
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
  // The picture at its own size in `colours`, as OwnPixels says.
  QImage FullSize(PictureColours colours) const;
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
  // Asks the source for a sharper decode when the picture is drawn larger
  // than the one held.
  void WantSharper();
  // Takes a sharper decode of the file shown from the source, if it has one.
  void TakeSharper(const QString& path);

  // The decode drawn, and the picture's own size it stands for.
  QImage FBitmap;
  QSize FPictureSize;
  // The file of a picture shown from a decode, and that file's stamp when
  // it was read; empty for one set whole.
  QString FFile;
  std::optional<PictureFileStamp> FFileStamp;
  QString FNotice;
  QPointer<ViewerPictureLoader> FSource;
  bool FZoomed = false;
  // While zoomed: the scale and the picture point (in picture pixels) at the
  // viewer's centre.
  double FScale = 1;
  QPointF FCentre;
  std::optional<PanGesture> FPan;
};

}  // namespace tessivar
