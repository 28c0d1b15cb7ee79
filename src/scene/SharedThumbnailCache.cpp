#include "scene/SharedThumbnailCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "scene/FittedPictureRead.h"
#include "scene/PngTextChunks.h"
#include "scene/SceneLog.h"

namespace tessivar {

namespace {

struct CacheSize {
  const char* folder;
  int edge;
};

// Smallest first: a larger size serves a smaller box too.
constexpr std::array<CacheSize, 2> kCacheSizes{{{"normal", 128}, {"large", 256}}};

// A thumbnail of 256 x 256 is well under a MiB even uncompressed; a larger
// file is no thumbnail, whatever it says.
constexpr qint64 kMaxEntryBytes = 4 * 1024 * 1024;

const QByteArray kUriKey = QByteArrayLiteral("Thumb::URI");
const QByteArray kModifiedKey = QByteArrayLiteral("Thumb::MTime");
const QByteArray kSizeKey = QByteArrayLiteral("Thumb::Size");

QString CacheHome() {
  // A relative value is to be ignored.
  const QString configured = qEnvironmentVariable("XDG_CACHE_HOME");
  return QDir::isAbsolutePath(configured) ? configured
                                          : QDir::homePath() + QStringLiteral("/.cache");
}

// As the desktop's file manager writes it, so both find each other's
// entries: besides what QUrl encodes, the brackets and the semicolon.
QByteArray PictureUri(const QString& absolutePath) {
  return QUrl::fromLocalFile(absolutePath)
      .toEncoded()
      .replace('[', "%5B")
      .replace(']', "%5D")
      .replace(';', "%3B");
}

QString EntryPath(const SharedThumbnailEntry& entry, const char* sizeFolder) {
  const QByteArray name = QCryptographicHash::hash(entry.uri, QCryptographicHash::Md5).toHex();
  return entry.thumbnails + QLatin1Char('/') + QLatin1String(sizeFolder) + QLatin1Char('/') +
         QString::fromLatin1(name) + QStringLiteral(".png");
}

// Whether the texts name the entry's picture as it is now.
bool NamesPicture(const QHash<QByteArray, QByteArray>& texts, const SharedThumbnailEntry& entry) {
  bool numeric = false;
  if (texts.value(kUriKey) != entry.uri ||
      texts.value(kModifiedKey).toLongLong(&numeric) != entry.modified || !numeric)
    return false;
  // The size is optional; when it is there it tells apart two versions of a
  // file written within the same second.
  const QByteArray size = texts.value(kSizeKey);
  return size.isEmpty() || (size.toLongLong(&numeric) == entry.bytes && numeric);
}

// The thumbnail stored at `path` when it is a PNG within `edge` that names
// the entry's picture as it is now; null otherwise.
QImage ReadEntry(const QString& path, int edge, const SharedThumbnailEntry& entry) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntryBytes) return QImage();
  QByteArray bytes = file.readAll();
  const std::optional<QHash<QByteArray, QByteArray>> texts = PngTexts(bytes);
  if (!texts || !NamesPicture(*texts, entry)) return QImage();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  const QSize stored = reader.size();
  if (!stored.isValid() || stored.width() > edge || stored.height() > edge) return QImage();
  return reader.read();
}

// Makes the folder and those above it that are missing, private to the user.
bool MakePrivateFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return true;
  if (!MakePrivateFolder(QFileInfo(path).absolutePath())) return false;
  return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
         QFileInfo(path).isDir();
}

QByteArray PngWithText(const QImage& thumbnail, const SharedThumbnailEntry& entry) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // Eight bits a channel, as every reader of the cache expects.
  const QImage::Format format =
      thumbnail.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  if (!writer.write(thumbnail.convertToFormat(format))) return QByteArray();
  return WithPngTexts(png, {{kUriKey, entry.uri},
                            {kModifiedKey, QByteArray::number(entry.modified)},
                            {kSizeKey, QByteArray::number(entry.bytes)},
                            {"Software", "Tessivar"}});
}

}  // namespace

std::optional<SharedThumbnailEntry> SharedThumbnailEntryFor(const QString& picture,
                                                            const QSize& box) {
  const auto covering = std::find_if(
      kCacheSizes.begin(), kCacheSizes.end(),
      [&](const CacheSize& size) { return box.width() <= size.edge && box.height() <= size.edge; });
  if (covering == kCacheSizes.end()) return std::nullopt;
  const QFileInfo info(picture);
  if (!info.isFile()) return std::nullopt;
  const QString thumbnails = CacheHome() + QStringLiteral("/thumbnails");
  // A thumbnail of a thumbnail would only grow the cache.
  const QString cacheItself = QFileInfo(thumbnails).canonicalFilePath();
  if (!cacheItself.isEmpty() && info.canonicalFilePath().startsWith(cacheItself + QLatin1Char('/')))
    return std::nullopt;
  return SharedThumbnailEntry{.uri = PictureUri(info.absoluteFilePath()),
                              .modified = info.lastModified().toSecsSinceEpoch(),
                              .bytes = info.size(),
                              .thumbnails = thumbnails,
                              .edge = covering->edge};
}

QImage ReadSharedThumbnail(const SharedThumbnailEntry& entry) {
  for (const CacheSize& size : kCacheSizes) {
    if (size.edge < entry.edge) continue;
    QImage stored = ReadEntry(EntryPath(entry, size.folder), size.edge, entry);
    if (!stored.isNull()) return stored;
  }
  return QImage();
}

void WriteSharedThumbnail(const SharedThumbnailEntry& entry, const QImage& thumbnail) {
  const auto size = std::find_if(kCacheSizes.begin(), kCacheSizes.end(),
                                 [&](const CacheSize& known) { return known.edge == entry.edge; });
  if (size == kCacheSizes.end() || thumbnail.isNull()) return;
  const QString path = EntryPath(entry, size->folder);
  const QString folder = QFileInfo(path).absolutePath();
  const QByteArray png = PngWithText(FitImage(thumbnail, entry.Box(), /*enlarge=*/false), entry);
  if (png.isEmpty() || !MakePrivateFolder(folder)) {
    qCDebug(lcScene).noquote() << "no shared thumbnail written in" << folder;
    return;
  }
  // Written beside the entry and renamed over it, so no reader ever sees
  // half a thumbnail. A temporary file is the user's own (0600).
  QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
  if (!temporary.open() || temporary.write(png) != png.size() || !temporary.flush()) {
    qCDebug(lcScene).noquote() << "shared thumbnail" << path
                               << "not written:" << temporary.errorString();
    return;
  }
  const QString written = temporary.fileName();
  temporary.close();
  std::error_code failure;
  std::filesystem::rename(QFile::encodeName(written).toStdString(),
                          QFile::encodeName(path).toStdString(), failure);
  if (failure) {
    qCDebug(lcScene).noquote() << "shared thumbnail" << path
                               << "not written:" << QString::fromStdString(failure.message());
    return;
  }
  temporary.setAutoRemove(false);
}

}  // namespace tessivar
