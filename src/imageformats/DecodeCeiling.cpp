#include "imageformats/DecodeCeiling.h"

#include <QImageReader>

namespace tessivar::imageformats {

namespace {

constexpr qint64 kBytesPerPixel = 4;
constexpr qint64 kStreamPiece = 1 << 16;

// The limit in bytes; nothing when there is none.
std::optional<qint64> LimitBytes() {
  const int megabytes = QImageReader::allocationLimit();
  if (megabytes <= 0) return std::nullopt;
  return qint64(megabytes) << 20;
}

}  // namespace

bool FitsAllocationLimit(const QSize& size) {
  if (size.width() <= 0 || size.height() <= 0) return false;
  if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return false;
  const std::optional<qint64> limit = LimitBytes();
  return !limit || qint64(size.width()) * size.height() * kBytesPerPixel <= *limit;
}

std::optional<QByteArray> ReadWithinLimit(QIODevice& device) {
  const std::optional<qint64> limit = LimitBytes();
  if (!limit) return device.readAll();
  if (!device.isSequential()) {
    if (device.size() - device.pos() > *limit) return std::nullopt;
    return device.readAll();
  }
  // A stream's length is known only at its end: it is read a piece at a time.
  QByteArray bytes;
  for (QByteArray piece = device.read(kStreamPiece); !piece.isEmpty();
       piece = device.read(kStreamPiece)) {
    bytes.append(piece);
    if (bytes.size() > *limit) return std::nullopt;
  }
  return bytes;
}

}  // namespace tessivar::imageformats
