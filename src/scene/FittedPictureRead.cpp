#include "scene/FittedPictureRead.h"

namespace tessivar {

QImage ReadFitted(QImageReader& reader, const QSize& box, bool enlarge) {
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (!stored.isValid()) return reader.read();
  // The scaled size is applied to the stored picture, before it is turned.
  const bool onItsSide = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  const QSize shown = onItsSide ? stored.transposed() : stored;
  if (enlarge || shown.width() > box.width() || shown.height() > box.height()) {
    const QSize fitted = shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    reader.setScaledSize(onItsSide ? fitted.transposed() : fitted);
  }
  return reader.read();
}

}  // namespace tessivar
