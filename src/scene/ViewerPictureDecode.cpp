#include "scene/ViewerPictureDecode.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "scene/FittedPictureRead.h"

namespace tessivar {

std::optional<ViewerFileStamp> StampOfFile(const QString& path) {
  const QFileInfo file(path);
  if (!file.exists()) return std::nullopt;
  // Only a regular file has versions to tell apart: a pipe's time changes
  // with every write into it.
  if (!file.isFile()) return ViewerFileStamp{};
  return ViewerFileStamp{file.size(), file.lastModified()};
}

ViewerDecode DecodeViewerPicture(const QString& path, std::optional<QSize> box) {
  ViewerDecode decode;
  decode.stamp = StampOfFile(path);
  // The image readers share one lock while they look at a file's first
  // bytes: reading the file beforehand keeps a slow disk from holding up the
  // strip's decodes.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    decode.failure = "cannot read " + path + ": " + file.errorString();
    return decode;
  }
  QByteArray bytes = file.readAll();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  const bool onItsSide = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  decode.picture = box ? ReadFitted(reader, *box, /*enlarge=*/false) : reader.read();
  if (decode.picture.isNull()) {
    decode.failure = "cannot decode " + path + ": " + reader.errorString();
    return decode;
  }
  // A reader that cannot tell the size beforehand decodes at full size.
  decode.fullSize =
      stored.isValid() ? (onItsSide ? stored.transposed() : stored) : decode.picture.size();
  return decode;
}

}  // namespace tessivar
