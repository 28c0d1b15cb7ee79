#include "scene/ExifThumbnail.h"

#include <QByteArrayView>
#include <QTransform>

#include <utility>

#include "scene/JpegSegments.h"

namespace tessivar {

namespace {

constexpr unsigned char kApp1 = 0xE1;

constexpr quint16 kOrientationTag = 0x0112;
constexpr quint16 kThumbnailOffsetTag = 0x0201;
constexpr quint16 kThumbnailLengthTag = 0x0202;
constexpr quint16 kShortType = 3;
constexpr quint16 kLongType = 4;
constexpr qsizetype kEntrySize = 12;

// Reads the numbers of a TIFF block in its own byte order; every read is
// checked against the block's end and a read past it answers nullopt.
class TiffBlock {
 public:
  explicit TiffBlock(QByteArrayView bytes) : bytes_(bytes) {}

  bool ReadByteOrder() {
    if (bytes_.size() < 8) return false;
    if (bytes_.first(2) == QByteArrayView("II")) {
      littleEndian_ = true;
    } else if (bytes_.first(2) != QByteArrayView("MM")) {
      return false;
    }
    return Number(2, 2) == 42;
  }

  qsizetype Size() const { return bytes_.size(); }
  QByteArrayView Bytes() const { return bytes_; }

  std::optional<quint32> Number(qsizetype offset, qsizetype width) const {
    if (offset < 0 || offset > bytes_.size() - width) return std::nullopt;
    quint32 value = 0;
    for (qsizetype n = 0; n < width; ++n) {
      const auto byte =
          static_cast<unsigned char>(bytes_[offset + (littleEndian_ ? width - 1 - n : n)]);
      value = (value << 8) | byte;
    }
    return value;
  }

 private:
  QByteArrayView bytes_;
  bool littleEndian_ = false;
};

// A directory's entry: its value when it is one SHORT or one LONG.
std::optional<quint32> EntryValue(const TiffBlock& tiff, qsizetype entry) {
  const auto type = tiff.Number(entry + 2, 2);
  const auto count = tiff.Number(entry + 4, 4);
  if (!type || count != 1u) return std::nullopt;
  if (*type == kShortType) return tiff.Number(entry + 8, 2);
  if (*type == kLongType) return tiff.Number(entry + 8, 4);
  return std::nullopt;
}

// The directory at `offset`: calls `visit(tag, entry)` for each entry and
// answers the next directory's offset (0 for none), or nullopt when the
// directory does not lie whole inside the block.
template <typename Visit>
std::optional<quint32> ReadDirectory(const TiffBlock& tiff, quint32 offset, Visit visit) {
  const auto count = tiff.Number(offset, 2);
  if (!count) return std::nullopt;
  const qsizetype first = qsizetype(offset) + 2;
  const qsizetype next = first + qsizetype(*count) * kEntrySize;
  const auto nextOffset = tiff.Number(next, 4);
  if (!nextOffset) return std::nullopt;
  for (qsizetype entry = first; entry < next; entry += kEntrySize)
    visit(*tiff.Number(entry, 2), entry);
  return nextOffset;
}

QImageIOHandler::Transformations FromExifOrientation(quint32 orientation) {
  switch (orientation) {
    case 2:
      return QImageIOHandler::TransformationMirror;
    case 3:
      return QImageIOHandler::TransformationRotate180;
    case 4:
      return QImageIOHandler::TransformationFlip;
    case 5:
      return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
      return QImageIOHandler::TransformationRotate90;
    case 7:
      return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
      return QImageIOHandler::TransformationRotate270;
    default:
      return QImageIOHandler::TransformationNone;
  }
}

// The picture's own directory, the first one: where it starts, its
// orientation, and where the next directory starts (0 for none; nullopt
// when the block has no first directory or it does not lie whole inside).
struct PictureDirectory {
  QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
  std::optional<quint32> firstOffset;
  std::optional<quint32> nextOffset;
};

PictureDirectory ReadPictureDirectory(const TiffBlock& tiff) {
  PictureDirectory directory;
  directory.firstOffset = tiff.Number(4, 4);
  if (!directory.firstOffset) return directory;
  directory.nextOffset =
      ReadDirectory(tiff, *directory.firstOffset, [&](quint32 tag, qsizetype entry) {
        if (tag != kOrientationTag) return;
        if (const auto orientation = EntryValue(tiff, entry))
          directory.transformation = FromExifOrientation(*orientation);
      });
  return directory;
}

std::optional<ExifThumbnail> ThumbnailInTiff(const TiffBlock& tiff) {
  const PictureDirectory picture = ReadPictureDirectory(tiff);
  // The thumbnail's directory is the second one; a loop back to the first
  // is not followed.
  if (!picture.nextOffset || *picture.nextOffset == 0 ||
      *picture.nextOffset == *picture.firstOffset)
    return std::nullopt;
  ExifThumbnail found;
  found.transformation = picture.transformation;
  std::optional<quint32> start;
  std::optional<quint32> length;
  const auto thumbnailDirectoryEnd =
      ReadDirectory(tiff, *picture.nextOffset, [&](quint32 tag, qsizetype entry) {
        if (tag == kThumbnailOffsetTag) start = EntryValue(tiff, entry);
        if (tag == kThumbnailLengthTag) length = EntryValue(tiff, entry);
      });
  if (!thumbnailDirectoryEnd || !start || !length || *length == 0) return std::nullopt;
  if (*start > quint64(tiff.Size()) || *length > quint64(tiff.Size()) - *start) return std::nullopt;
  found.jpeg = tiff.Bytes().sliced(*start, *length).toByteArray();
  return found;
}

// The TIFF block of the file's Exif segment, when it has one whose byte order reads.
std::optional<TiffBlock> ExifTiff(QByteArrayView head) {
  std::optional<TiffBlock> found;
  WalkJpegSegments(head, [&](const JpegSegment& segment) {
    if (segment.marker != kApp1 || !segment.data.startsWith(QByteArrayView("Exif\0\0", 6)))
      return true;
    TiffBlock tiff(segment.data.sliced(6));
    if (tiff.ReadByteOrder()) found = tiff;
    return false;
  });
  return found;
}

}  // namespace

std::optional<ExifThumbnail> FindExifThumbnail(const QByteArray& head) {
  const std::optional<TiffBlock> tiff = ExifTiff(head);
  return tiff ? ThumbnailInTiff(*tiff) : std::nullopt;
}

QImageIOHandler::Transformations ExifOrientation(QByteArrayView head) {
  const std::optional<TiffBlock> tiff = ExifTiff(head);
  return tiff ? ReadPictureDirectory(*tiff).transformation : QImageIOHandler::TransformationNone;
}

QImage TurnedUpright(QImage picture, QImageIOHandler::Transformations turn) {
  picture = std::move(picture).mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                        turn.testFlag(QImageIOHandler::TransformationFlip));
  if (!turn.testFlag(QImageIOHandler::TransformationRotate90)) return picture;
  return picture.transformed(QTransform().rotate(90));
}

}  // namespace tessivar
