#include "scene/FittedPictureRead.h"

#include <QBuffer>

#include "scene/SrgbConversion.h"

namespace tessivar {

namespace {

QImage ReadFittedInOwnColours(QImageReader& reader, const QSize& box, bool enlarge) {
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (!stored.isValid()) return reader.read();
  // The scaled size is applied to the stored picture, before it is turned.
  const bool onItsSide = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  const QSize shown = onItsSide ? stored.transposed() : stored;
  const QSize fitted = FittedSize(shown, box, enlarge);
  if (!enlarge && fitted == shown) return reader.read();
  // A picture of one or two bits a pixel would be scaled in its own few
  // colours, dithered into noise: it is scaled in full colour instead.
  const QImage::Format storedFormat = reader.imageFormat();
  if (storedFormat == QImage::Format_Mono || storedFormat == QImage::Format_MonoLSB) {
    QImage whole = reader.read();
    if (whole.isNull()) return whole;
    return whole.convertToFormat(QImage::Format_ARGB32)
        .scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  reader.setScaledSize(onItsSide ? fitted.transposed() : fitted);
  return reader.read();
}

}  // namespace

QImage ReadFitted(QImageReader& reader, const QSize& box, bool enlarge) {
  QImage fitted = ReadFittedInOwnColours(reader, box, enlarge);
  // Converted once fitted: a small picture converts in no time.
  const auto* buffer = qobject_cast<const QBuffer*>(reader.device());
  ConvertDecodedToSrgb(fitted,
                       buffer != nullptr ? QByteArrayView(buffer->data()) : QByteArrayView());
  return fitted;
}

QSize FittedSize(const QSize& shown, const QSize& box, bool enlarge) {
  if (!enlarge && shown.width() <= box.width() && shown.height() <= box.height()) return shown;
  return shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage FitImage(const QImage& picture, const QSize& box, bool enlarge) {
  const QSize shown = picture.size();
  const QSize fitted = FittedSize(shown, box, enlarge);
  if (picture.isNull() || (!enlarge && fitted == shown)) return picture;
  const bool fewColours =
      picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB;
  return (fewColours ? picture.convertToFormat(QImage::Format_ARGB32) : picture)
      .scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace tessivar
