#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <string>

namespace tessivar {

// JPEG files carrying an Exif segment made here: an orientation and, when
// given, a thumbnail. The layout is fixed, so a test can spoil one field.
namespace exifjpeg {

// Where the fields sit in the block ExifBlock makes, from its start.
constexpr int kTiffStart = 6;  // after "Exif\0\0"
constexpr int kFirstDirectoryCountAt = kTiffStart + 8;
constexpr int kSecondDirectoryOffsetAt = kTiffStart + 8 + 2 + 12;
constexpr int kThumbnailStartValueAt = kTiffStart + 26 + 2 + 8;
constexpr int kThumbnailLengthValueAt = kTiffStart + 26 + 2 + 12 + 8;
constexpr int kThumbnailAt = kTiffStart + 56;

class TiffWriter {
 public:
  explicit TiffWriter(bool bigEndian) : bigEndian_(bigEndian) {}

  template <typename Number>
  void Put(QByteArray& bytes, Number value) const {
    char stored[sizeof(Number)];
    if (bigEndian_) {
      qToBigEndian(value, stored);
    } else {
      qToLittleEndian(value, stored);
    }
    bytes.append(stored, sizeof(Number));
  }

  template <typename Number>
  void PutAt(QByteArray& bytes, int offset, Number value) const {
    QByteArray stored;
    Put(stored, value);
    bytes.replace(offset, stored.size(), stored);
  }

  // A directory entry of one SHORT (type 3) or one LONG (type 4).
  void PutEntry(QByteArray& bytes, quint16 tag, quint16 type, quint32 value) const {
    Put<quint16>(bytes, tag);
    Put<quint16>(bytes, type);
    Put<quint32>(bytes, 1);
    if (type == 3) {
      Put<quint16>(bytes, static_cast<quint16>(value));
      Put<quint16>(bytes, 0);  // the value field's unused half
    } else {
      Put<quint32>(bytes, value);
    }
  }

 private:
  bool bigEndian_;
};

// The Exif block: the picture's directory with the orientation, then, with a
// thumbnail, a second directory giving where the thumbnail starts and how
// long it is, then the thumbnail itself.
inline QByteArray ExifBlock(quint16 orientation, const QByteArray& thumbnail = {},
                            bool bigEndian = false) {
  const TiffWriter tiff(bigEndian);
  QByteArray exif("Exif\0\0", 6);
  exif.append(bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4));
  tiff.Put<quint32>(exif, 8);  // the first directory, right after this header
  tiff.Put<quint16>(exif, 1);
  tiff.PutEntry(exif, 0x0112, 3, orientation);
  tiff.Put<quint32>(exif, thumbnail.isEmpty() ? 0 : 26);
  if (thumbnail.isEmpty()) return exif;
  tiff.Put<quint16>(exif, 2);
  tiff.PutEntry(exif, 0x0201, 4, 56);
  tiff.PutEntry(exif, 0x0202, 4, static_cast<quint32>(thumbnail.size()));
  tiff.Put<quint32>(exif, 0);
  return exif.append(thumbnail);
}

inline QByteArray JpegBytes(const QImage& picture, int quality = 90) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpg");
  writer.setQuality(quality);
  writer.write(picture);
  return jpeg;
}

// `picture` as a JPEG with `exif` in an APP1 segment right after the
// start-of-image marker.
inline QByteArray JpegWithExif(const QImage& picture, const QByteArray& exif, int quality = 90) {
  QByteArray jpeg = JpegBytes(picture, quality);
  QByteArray segment("\xFF\xE1", 2);
  // The length is big-endian and counts its own two bytes.
  const auto length = static_cast<quint16>(exif.size() + 2);
  segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
  segment.append(exif);
  return jpeg.insert(2, segment);
}

// Writes the bytes and answers whether all were written.
inline bool WriteFile(const std::string& path, const QByteArray& bytes) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace exifjpeg

}  // namespace tessivar
