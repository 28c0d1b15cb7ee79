/*
 * Walks the chunks of a PNG held in memory and splices new ones in behind its header. The walk
 * hands out views into the caller's bytes and compares each checksum itself, but leaves it to the
 * callback what to do with a mismatch. The splice builds a new array and leaves its input as it
 * was.
 */
#include "scene/PngChunks.h"

#include <QtEndian>

#include <zlib.h>

#include <cstdint>

namespace tessivar {

namespace {

constexpr QByteArrayView kSignature("\x89PNG\r\n\x1a\n", 8);
// Length, type and checksum around a chunk's data.
constexpr qsizetype kLengthBytes = 4;
constexpr qsizetype kTypeBytes = 4;
constexpr qsizetype kFrameBytes = kLengthBytes + kTypeBytes + 4;
constexpr qsizetype kHeaderDataBytes = 13;

std::uint32_t ReadBigEndian(const char* at) {
  return qFromBigEndian<std::uint32_t>(at);
}

void AppendBigEndian(QByteArray& to, std::uint32_t value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  to.append(bytes, 4);
}

// The checksum covers the type and the data but not the length before them.
std::uint32_t Checksum(QByteArrayView typeAndData) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                                          static_cast<uInt>(typeAndData.size())));
}

}  // namespace

bool IsPng(QByteArrayView bytes) {
  return bytes.startsWith(kSignature);
}

PngWalk WalkPngChunks(QByteArrayView png, const std::function<bool(const PngChunk&)>& visit) {
  if (!IsPng(png)) return PngWalk::Broken;
  qsizetype at = kSignature.size();
  while (png.size() - at >= kFrameBytes) {
    const std::uint32_t length = ReadBigEndian(png.data() + at);
    // The loop condition keeps the right side from going negative. With 20 bytes left, a length of
    // 8 just fits and 9 is Broken.
    if (length > static_cast<std::uint64_t>(png.size() - at - kFrameBytes)) return PngWalk::Broken;
    const qsizetype dataBytes = static_cast<qsizetype>(length);
    const QByteArrayView typeAndData = png.sliced(at + kLengthBytes, kTypeBytes + dataBytes);
    const PngChunk chunk{
        .type = typeAndData.first(kTypeBytes),
        .data = typeAndData.sliced(kTypeBytes),
        .checked = ReadBigEndian(typeAndData.data() + typeAndData.size()) == Checksum(typeAndData)};
    // The end chunk is tested first, so `visit` is not called for it and its checksum has no say
    // in the result.
    if (chunk.type == QByteArrayView("IEND") || !visit(chunk)) return PngWalk::Ended;
    at += kFrameBytes + dataBytes;
  }
  return PngWalk::Broken;
}

QByteArray WithPngChunksAfterHeader(const QByteArray& png,
                                    const std::vector<std::pair<QByteArray, QByteArray>>& chunks) {
  // 8 + 12 + 13 = 33, the offset of the first byte after the header chunk.
  constexpr qsizetype kHeaderEnd = kSignature.size() + kFrameBytes + kHeaderDataBytes;
  if (!IsPng(png) || png.size() < kHeaderEnd ||
      ReadBigEndian(png.constData() + kSignature.size()) != kHeaderDataBytes ||
      png.mid(kSignature.size() + kLengthBytes, kTypeBytes) != "IHDR")
    return QByteArray();
  QByteArray added;
  for (const auto& [type, data] : chunks) {
    const QByteArray typeAndData = type + data;
    // The length counts the data alone, without the type.
    AppendBigEndian(added, static_cast<std::uint32_t>(data.size()));
    added.append(typeAndData);
    AppendBigEndian(added, Checksum(typeAndData));
  }
  return png.left(kHeaderEnd) + added + png.mid(kHeaderEnd);
}

}  // namespace tessivar
