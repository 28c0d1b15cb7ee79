#include "ui/PictureSaving.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace tessivar {

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return path.endsWith(QLatin1Char('.')) ? path + suffix : path + QLatin1Char('.') + suffix;
}

std::optional<QString> SavePicture(const QImage& picture, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  QImageWriter writer(&file, QFileInfo(path).suffix().toLower().toLatin1());
  if (!writer.write(picture)) {
    // Not committed: the file written so far goes, the target stays as it was.
    file.cancelWriting();
    return writer.errorString();
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace tessivar
