#include "ui/PictureSaving.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStringList>

#include "scene/ColourKeepingWrite.h"

namespace tessivar {

namespace {

// What the image writers do with a lossy format unless told: far below what
// a picture someone chose to keep deserves.
constexpr int kSavedQuality = 95;

// One name per format: the readers say "jpeg" and "tiff" for both spellings.
QString FormatOfSuffix(const QString& suffix) {
  QString lower = suffix.toLower();
  if (lower == QLatin1String("jpg") || lower == QLatin1String("jpe")) return QStringLiteral("jpeg");
  if (lower == QLatin1String("tif")) return QStringLiteral("tiff");
  return lower;
}

// Writes through a file that replaces the target only when `write` succeeded.
template <typename Write>
std::optional<QString> SaveThrough(const QString& path, Write write) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (std::optional<QString> failure = write(file)) {
    // Not committed: the file written so far goes, the target stays as it was.
    file.cancelWriting();
    return failure;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  return path.endsWith(QLatin1Char('.')) ? path + suffix : path + QLatin1Char('.') + suffix;
}

QString PictureFormatOf(const QString& file) {
  QImageReader reader(file);
  reader.setDecideFormatFromContent(true);
  return FormatOfSuffix(QString::fromLatin1(reader.format()));
}

bool SuffixIsFormat(const QString& suffix, const QString& format) {
  return !format.isEmpty() && FormatOfSuffix(suffix) == FormatOfSuffix(format);
}

QString SuffixOfFormat(const QString& format) {
  QString lower = format.toLower();
  if (lower == QLatin1String("jpeg")) return QStringLiteral("jpg");
  if (lower == QLatin1String("tiff")) return QStringLiteral("tif");
  return lower;
}

QString SaveFilterFor(const QString& ownSuffix) {
  const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
  QStringList suffixes{ownSuffix.toLower()};
  for (const char* common : {"jpg", "png", "webp", "bmp", "tif"}) {
    const QString suffix = QString::fromLatin1(common);
    if (!suffixes.contains(suffix) && writable.contains(FormatOfSuffix(suffix).toLatin1()))
      suffixes.append(suffix);
  }
  QStringList pairs;
  for (const QString& suffix : suffixes) pairs.append(suffix + QStringLiteral("|*.") + suffix);
  return pairs.join(QLatin1Char('|'));
}

QString SuggestedSaveName(const QString& caption, const QString& file, const QString& suffix) {
  QString name = caption.trimmed();
  if (name.isEmpty()) name = QFileInfo(file).completeBaseName();
  // A caption is any text: nothing in it may name a folder or hide the name.
  for (QChar& character : name) {
    if (character == QLatin1Char('/') || character.category() == QChar::Other_Control)
      character = QLatin1Char('_');
  }
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  if (name.isEmpty()) name = QStringLiteral("picture");
  return name + QLatin1Char('.') + suffix;
}

std::optional<QString> SavePicture(const QImage& picture, const QString& path) {
  return SaveThrough(path, [&](QSaveFile& file) -> std::optional<QString> {
    const QString format = FormatOfSuffix(QFileInfo(path).suffix());
    // For the lossless ones the quality would only choose a compression level.
    const bool lossy = format == QLatin1String("jpeg") || format == QLatin1String("webp");
    return WritePictureKeepingColours(picture, file, format.toLatin1(), lossy ? kSavedQuality : -1);
  });
}

std::optional<QString> SavePictureFile(const QString& source, const QString& path) {
  return SaveThrough(path, [&](QSaveFile& file) -> std::optional<QString> {
    QFile original(source);
    if (!original.open(QIODevice::ReadOnly)) return original.errorString();
    while (!original.atEnd()) {
      const QByteArray chunk = original.read(1 << 20);
      if (chunk.isEmpty() && original.error() != QFileDevice::NoError)
        return original.errorString();
      if (file.write(chunk) != chunk.size()) return file.errorString();
    }
    return std::nullopt;
  });
}

}  // namespace tessivar
