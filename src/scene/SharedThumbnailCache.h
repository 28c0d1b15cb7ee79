#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace tessivar {

// Whether a picture's thumbnail goes through the desktop's shared thumbnail
// cache: only local pictures do; the content site's stay with the program's
// own cache.
enum class SharedThumbnails { Skip, Use };

// The thumbnail cache the desktop's programs share ($XDG_CACHE_HOME/thumbnails,
// ~/.cache/thumbnails by default): a PNG per picture and size, named by the
// MD5 of the picture's URI, that says in its text which file it shows
// (Thumb::URI) and as of when (Thumb::MTime). A folder seen before, here or
// by the file manager, fills from it at once.

// One picture's entry at the size a box needs.
struct SharedThumbnailEntry {
  // The picture's URI, encoded as every program of the desktop encodes it.
  QByteArray uri;
  // The picture's modification time in whole seconds, and its size.
  qint64 modified = 0;
  qint64 bytes = 0;
  // The cache's own folder, and the longest side a thumbnail of the entry's
  // size may have (128 or 256).
  QString thumbnails;
  int edge = 0;

  QSize Box() const { return {edge, edge}; }
};

// The entry of `picture` for a thumbnail of `box` device pixels: the smallest
// size that covers the box. None when the cache serves no thumbnail for it:
// it is no regular file, it lies inside the cache, or the box is larger than
// the largest size.
std::optional<SharedThumbnailEntry> SharedThumbnailEntryFor(const QString& picture,
                                                            const QSize& box);

// The entry's thumbnail as stored, from its size or a larger one; null when
// none is stored that names the picture as it is now, or the one stored is
// unreadable or larger than its size allows.
QImage ReadSharedThumbnail(const SharedThumbnailEntry& entry);

// Stores `thumbnail` (scaled down to the entry's size when larger) for the
// entry, replacing the one stored in one step. A cache that cannot be written
// is left as it is, said only in the debug log.
void WriteSharedThumbnail(const SharedThumbnailEntry& entry, const QImage& thumbnail);

}  // namespace tessivar
