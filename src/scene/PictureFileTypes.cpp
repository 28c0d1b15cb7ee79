/*
 * Checks a path's last suffix, in lower case, against the formats Qt's image readers support, a
 * list fetched once and kept.
 */
#include "scene/PictureFileTypes.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QList>

namespace tessivar {

bool HasPictureSuffix(const QString& path) {
  static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  return !suffix.isEmpty() && formats.contains(suffix);
}

}  // namespace tessivar
