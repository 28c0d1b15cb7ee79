#include "scene/PngIccProfile.h"

#include <zlib.h>

#include <algorithm>

namespace tessivar {

namespace {

constexpr QByteArrayView kSignature("\x89PNG\r\n\x1a\n", 8);
// A chunk: its data's length, its type, the data, a checksum of type and data.
constexpr qsizetype kLengthBytes = 4;
constexpr qsizetype kTypeBytes = 4;
constexpr qsizetype kChecksumBytes = 4;
// The iCCP chunk holds a name of 1 to 79 bytes, a zero, the compression
// method (0: zlib) and the compressed profile.
constexpr qsizetype kMaxNameBytes = 79;

quint32 BigEndian32(QByteArrayView bytes) {
  quint32 value = 0;
  for (qsizetype n = 0; n < 4; ++n) value = (value << 8) | static_cast<unsigned char>(bytes[n]);
  return value;
}

// `compressed` inflated, or empty when it is broken, ends early or comes to
// more than kMaxPngIccProfileBytes.
QByteArray Inflated(QByteArrayView compressed) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return QByteArray();
  QByteArray inflated;
  constexpr qsizetype kStep = 64 << 10;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  while (status == Z_OK && inflated.size() < kMaxPngIccProfileBytes) {
    const qsizetype done = inflated.size();
    const qsizetype room = std::min(kStep, kMaxPngIccProfileBytes - done);
    inflated.resize(done + room);
    stream.next_out = reinterpret_cast<Bytef*>(inflated.data() + done);
    stream.avail_out = static_cast<uInt>(room);
    status = inflate(&stream, Z_NO_FLUSH);
    inflated.resize(done + room - qsizetype(stream.avail_out));
    // Nothing more to read and nothing written: the stream breaks off.
    if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
      status = Z_DATA_ERROR;
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END ? inflated : QByteArray();
}

QByteArray ProfileOfChunk(QByteArrayView data) {
  const qsizetype nameEnd = data.first(std::min(data.size(), kMaxNameBytes + 1)).indexOf('\0');
  if (nameEnd < 1 || nameEnd + 2 > data.size() || data[nameEnd + 1] != '\0') return QByteArray();
  return Inflated(data.sliced(nameEnd + 2));
}

}  // namespace

bool IsPng(QByteArrayView bytes) {
  return bytes.startsWith(kSignature);
}

QByteArray PngIccProfile(QByteArrayView bytes) {
  if (!IsPng(bytes)) return QByteArray();
  qsizetype position = kSignature.size();
  while (bytes.size() - position >= kLengthBytes + kTypeBytes + kChecksumBytes) {
    const qsizetype length = BigEndian32(bytes.sliced(position));
    const qsizetype chunkEnd = position + kLengthBytes + kTypeBytes + length + kChecksumBytes;
    if (length > bytes.size() || chunkEnd > bytes.size()) return QByteArray();
    const QByteArrayView type = bytes.sliced(position + kLengthBytes, kTypeBytes);
    // The profile comes before the picture data or not at all.
    if (type == QByteArrayView("IDAT") || type == QByteArrayView("IEND")) return QByteArray();
    if (type == QByteArrayView("iCCP")) {
      const QByteArrayView typeAndData = bytes.sliced(position + kLengthBytes, kTypeBytes + length);
      const quint32 checksum = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                                     static_cast<uInt>(typeAndData.size()));
      if (checksum != BigEndian32(bytes.sliced(chunkEnd - kChecksumBytes))) return QByteArray();
      return ProfileOfChunk(typeAndData.sliced(kTypeBytes));
    }
    position = chunkEnd;
  }
  return QByteArray();
}

}  // namespace tessivar
