#include "scene/TvxImageViewer.h"

#include <QApplication>
#include <QColorSpace>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "scene/ViewerPictureDecode.h"
#include "scene/ViewerPictureLoader.h"

namespace tessivar {

namespace {

// Enough to see single pixels of a large screen's worth of picture.
constexpr double kMaxZoomScale = 32;
// Scales closer than this (relative) are the same: repeated zoom steps that
// come back to the best fit count as the best fit despite rounding.
constexpr double kSameScale = 1e-9;

// Where along one axis the picture point at the viewer's centre may be: a
// picture longer than the viewer keeps covering it, a shorter one is centred.
double ClampAxis(double centre, double pixels, double scale, double viewerLength) {
  if (pixels * scale <= viewerLength) return pixels / 2;
  const double half = viewerLength / (2 * scale);
  return std::clamp(centre, half, pixels - half);
}

}  // namespace

TvxImageViewer::TvxImageViewer(QGraphicsItem* parent) : TvxControl(parent) {
  UpdateCursor();
}

QImage TvxImageViewer::Bitmap() const {
  const QImage full = FullSize(PictureColours::Srgb);
  return full.isNull() ? FBitmap : full;
}

QImage TvxImageViewer::OwnPixels() const {
  return FullSize(PictureColours::Own);
}

QImage TvxImageViewer::FullSize(PictureColours colours) const {
  // A decode that carried a profile is shown in sRGB: its own colours are
  // the file's only.
  const bool shownInThem = colours == PictureColours::Srgb || !FBitmap.colorSpace().isValid();
  if (FFile.isEmpty() || (shownInThem && FBitmap.size() == FPictureSize)) return FBitmap;
  // A decode of the file as it is now is this picture only while the file
  // still carries the stamp it had when the picture was read.
  const auto sameFile = [this](const ViewerDecode& decode) {
    return decode.picture.size() == FPictureSize && decode.stamp &&
           SameVersion(FFileStamp, decode.stamp);
  };
  if (!FSource.isNull() && shownInThem) {
    const std::optional<ViewerDecode> held = FSource->Full(FFile);
    if (held && sameFile(*held)) return held->picture;
  }
  const ViewerDecode full = DecodeViewerPicture(FFile, std::nullopt, colours);
  return sameFile(full) ? full.picture : QImage();
}

void TvxImageViewer::SetBitmap(const QImage& bitmap) {
  FNotice.clear();
  FBitmap = bitmap;
  FPictureSize = bitmap.size();
  FFile.clear();
  FFileStamp.reset();
  ShowBestFit();
}

void TvxImageViewer::ShowDecoded(const QString& path, const ViewerDecode& decode) {
  if (decode.picture.isNull()) {
    SetBitmap(QImage());
    return;
  }
  FNotice.clear();
  FBitmap = decode.picture;
  FPictureSize = decode.fullSize;
  FFile = path;
  FFileStamp = decode.stamp;
  ShowBestFit();
}

void TvxImageViewer::ShowNotice(const QString& text) {
  SetBitmap(QImage());
  FNotice = text;
  update();
}

bool TvxImageViewer::FileUnchanged() const {
  return !FFile.isEmpty() && FFileStamp && SameVersion(FFileStamp, StampOfFile(FFile));
}

void TvxImageViewer::SetPictureSource(ViewerPictureLoader* source) {
  if (!FSource.isNull()) disconnect(FSource, nullptr, this, nullptr);
  FSource = source;
  if (source != nullptr) {
    connect(source, &ViewerPictureLoader::Decoded, this, &TvxImageViewer::TakeSharper);
  }
}

QSize TvxImageViewer::DecodeBox() const {
  const double ratio = DevicePixelRatio();
  QSize box(static_cast<int>(std::ceil(Width() * ratio)),
            static_cast<int>(std::ceil(Height() * ratio)));
  if (scene() != nullptr && !scene()->views().isEmpty()) {
    if (const QScreen* screen = scene()->views().first()->screen()) {
      box = box.boundedTo((QSizeF(screen->size()) * screen->devicePixelRatio()).toSize());
    }
  }
  return box.expandedTo(QSize(1, 1));
}

void TvxImageViewer::WantSharper() {
  if (FSource.isNull() || FFile.isEmpty() || FBitmap.size() == FPictureSize) return;
  const QSizeF drawn = QSizeF(FPictureSize) * Scale() * DevicePixelRatio();
  // A pixel of rounding in the fit is no reason to decode again.
  if (drawn.width() <= FBitmap.width() + 1 && drawn.height() <= FBitmap.height() + 1) return;
  if (FZoomed) {
    FSource->WantFull(FFile);
  } else {
    FSource->Want(FFile, DecodeBox());
  }
  // One held already sends no news.
  TakeSharper(FFile);
}

void TvxImageViewer::TakeSharper(const QString& path) {
  if (FSource.isNull() || path != FFile || FBitmap.size() == FPictureSize) return;
  for (const std::optional<ViewerDecode>& held :
       {FSource->Full(path), FSource->Fitted(path, DecodeBox())}) {
    // A file replaced since gives another picture: not this one's.
    if (held && held->fullSize == FPictureSize && held->picture.width() > FBitmap.width()) {
      FBitmap = held->picture;
      update();
      return;
    }
  }
}

bool TvxImageViewer::LoadFromFile(const QString& path) {
  const ViewerDecode decode = DecodeViewerPicture(path, std::nullopt);
  if (decode.picture.isNull()) return false;
  SetBitmap(decode.picture);
  return true;
}

double TvxImageViewer::BestFitScale() const {
  if (FBitmap.isNull()) return 1.0;
  return std::min(Width() / FPictureSize.width(), Height() / FPictureSize.height());
}

double TvxImageViewer::ActualSizeScale() const {
  // Viewer units are the view's logical pixels.
  return 1.0 / DevicePixelRatio();
}

double TvxImageViewer::Scale() const {
  if (FBitmap.isNull()) return 1.0;
  return FZoomed ? FScale : BestFitScale();
}

QRectF TvxImageViewer::PictureRect() const {
  if (FBitmap.isNull()) return QRectF();
  const double scale = Scale();
  const QPointF centre =
      FZoomed ? FCentre : QPointF(FPictureSize.width() / 2.0, FPictureSize.height() / 2.0);
  return QRectF(boundingRect().center() - centre * scale, QSizeF(FPictureSize) * scale);
}

QPointF TvxImageViewer::ClampedCentre(QPointF centre) const {
  return QPointF(ClampAxis(centre.x(), FPictureSize.width(), FScale, Width()),
                 ClampAxis(centre.y(), FPictureSize.height(), FScale, Height()));
}

void TvxImageViewer::ZoomAbout(double factor, QPointF anchor) {
  if (!std::isfinite(factor) || factor <= 0) return;
  const double current = Scale();
  const double fit = BestFitScale();
  double target = current * factor;
  // A zoom that passes the best fit on its way stops there.
  if ((current - fit) * (target - fit) < 0) target = fit;
  ApplyScale(target, anchor);
}

void TvxImageViewer::ShowActualSize() {
  ApplyScale(ActualSizeScale(), boundingRect().center());
}

void TvxImageViewer::ShowBestFit() {
  FZoomed = false;
  UpdateCursor();
  update();
}

void TvxImageViewer::ApplyScale(double scale, QPointF anchor) {
  const double current = Scale();
  // An empty viewer or picture has nothing to zoom.
  if (FBitmap.isNull() || current <= 0) return;
  const double fit = BestFitScale();
  const double bounded =
      std::clamp(scale, std::min(fit, ActualSizeScale()), std::max(fit, kMaxZoomScale));
  if (std::abs(bounded - fit) <= kSameScale * fit) {
    ShowBestFit();
    return;
  }
  const QPointF under = (anchor - PictureRect().topLeft()) / current;
  FZoomed = true;
  FScale = bounded;
  FCentre = ClampedCentre(under + (boundingRect().center() - anchor) / bounded);
  UpdateCursor();
  update();
  WantSharper();
}

void TvxImageViewer::SizeChanged() {
  // The best fit follows the size by itself; a zoom keeps its scale and centre.
  if (FZoomed) FCentre = ClampedCentre(FCentre);
  // The pictures decoded ahead were fitted to the old size.
  if (!FSource.isNull()) FSource->Refit(DecodeBox());
  WantSharper();
}

void TvxImageViewer::UpdateCursor() {
  if (FPan && FPan->dragged) {
    setCursor(Qt::ClosedHandCursor);
  } else {
    setCursor(FZoomed ? Qt::OpenHandCursor : Qt::PointingHandCursor);
  }
}

void TvxImageViewer::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  TvxControl::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && FZoomed) FPan = PanGesture{event->pos()};
}

void TvxImageViewer::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (!FPan) return;
  if (!FPan->dragged) {
    const QPoint moved = event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton);
    if (moved.manhattanLength() < QApplication::startDragDistance()) return;
    FPan->dragged = true;
    UpdateCursor();
  }
  // A new picture during the drag is at the best fit: nothing to pan then.
  if (FZoomed) {
    FCentre = ClampedCentre(FCentre - (event->pos() - FPan->last) / FScale);
    update();
  }
  FPan->last = event->pos();
}

void TvxImageViewer::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  const bool dragged = event->button() == Qt::LeftButton && FPan && FPan->dragged;
  if (event->button() == Qt::LeftButton) FPan.reset();
  UpdateCursor();
  if (!dragged) {
    TvxControl::mouseReleaseEvent(event);
    return;
  }
  // A drag ends the press without a click: the base sees a release of no button.
  QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
  release.setPos(event->pos());
  release.setButton(Qt::NoButton);
  TvxControl::mouseReleaseEvent(&release);
}

void TvxImageViewer::wheelEvent(QGraphicsSceneWheelEvent* event) {
  emit WheelTurned(event->delta(), event->pos(), event->modifiers());
  event->accept();
}

void TvxImageViewer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (FBitmap.isNull()) {
    if (FNotice.isEmpty()) return;
    painter->setPen(Qt::white);
    painter->drawText(boundingRect(), Qt::AlignCenter | Qt::TextWordWrap, FNotice);
    return;
  }
  const QRectF picture = PictureRect();
  // Only the part inside the viewer is drawn: a zoomed picture reaches past it.
  const QRectF shown = picture & boundingRect();
  if (shown.isEmpty()) return;
  const double scale = Scale();
  // From the picture's own pixels to those of the decode drawn.
  const double across = static_cast<double>(FBitmap.width()) / FPictureSize.width();
  const double down = static_cast<double>(FBitmap.height()) / FPictureSize.height();
  const QPointF from = (shown.topLeft() - picture.topLeft()) / scale;
  const QRectF source(from.x() * across, from.y() * down, shown.width() / scale * across,
                      shown.height() / scale * down);
  const bool ownPixels = FBitmap.size() == FPictureSize;
  painter->save();
  // Zoomed in past the picture's own size, its pixels are shown as they are;
  // a smaller decode's pixels are no picture's own.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, !FZoomed || scale < 1 || !ownPixels);
  painter->drawImage(shown, FBitmap, source);
  painter->restore();
}

}  // namespace tessivar
