#include "scene/TvxImageViewer.h"

#include <QCursor>
#include <QImageReader>
#include <QPainter>

TvxImageViewer::TvxImageViewer(QGraphicsItem* parent) : TvxControl(parent) {
  setCursor(Qt::PointingHandCursor);
}

void TvxImageViewer::SetBitmap(const QImage& bitmap) {
  FBitmap = bitmap;
  update();
}

bool TvxImageViewer::LoadFromFile(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QImage picture = reader.read();
  if (picture.isNull()) return false;
  SetBitmap(picture);
  return true;
}

QRectF TvxImageViewer::PictureRect() const {
  if (FBitmap.isNull()) return QRectF();
  const QSizeF size = QSizeF(FBitmap.size()).scaled(boundingRect().size(), Qt::KeepAspectRatio);
  return QRectF(boundingRect().center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void TvxImageViewer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!FBitmap.isNull()) painter->drawImage(PictureRect(), FBitmap);
}

double TvxImageViewer::Scale() const {
  return FBitmap.isNull() ? 1.0 : PictureRect().width() / FBitmap.width();
}

bool TvxImageViewer::Zoomed() const {
  return false;
}

void TvxImageViewer::ZoomAbout(double, QPointF) {}

void TvxImageViewer::ShowActualSize() {}

void TvxImageViewer::ShowBestFit() {}
