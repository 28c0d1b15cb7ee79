#include "scene/PngIccProfile.h"

#include "scene/PngChunks.h"

#include <zlib.h>

#include <algorithm>

namespace tessivar {

namespace {

// The iCCP chunk holds a name of 1 to 79 bytes, a zero, the compression
// method (0: zlib) and the compressed profile.
constexpr qsizetype kMaxNameBytes = 79;
const QByteArray kProfileName = QByteArrayLiteral("ICC Profile");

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

QByteArray PngIccProfile(QByteArrayView bytes) {
  QByteArray profile;
  WalkPngChunks(bytes, [&](const PngChunk& chunk) {
    // The profile comes before the picture data or not at all.
    if (chunk.type == QByteArrayView("IDAT")) return false;
    if (chunk.type != QByteArrayView("iCCP")) return true;
    if (chunk.checked) profile = ProfileOfChunk(chunk.data);
    return false;
  });
  return profile;
}

QByteArray PngIccChunkData(const QByteArray& profile) {
  uLongf compressedBytes = compressBound(static_cast<uLong>(profile.size()));
  QByteArray compressed(static_cast<qsizetype>(compressedBytes), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedBytes,
                reinterpret_cast<const Bytef*>(profile.constData()),
                static_cast<uLong>(profile.size()), Z_BEST_COMPRESSION) != Z_OK)
    return QByteArray();
  compressed.resize(static_cast<qsizetype>(compressedBytes));
  return kProfileName + QByteArray(2, '\0') + compressed;
}

}  // namespace tessivar
