#include "scene/PngTextChunks.h"

#include <QtEndian>

#include <array>
#include <cstdint>

namespace tessivar {

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureBytes = 8;
// Length, type and checksum around a chunk's data.
constexpr qsizetype kChunkFrameBytes = 12;
// A keyword is 1 to 79 bytes.
constexpr qsizetype kMaxKeywordBytes = 79;

constexpr std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// The chunk's checksum: CRC-32 over its type and data.
std::uint32_t ChunkCrc(const char* typeAndData, qsizetype bytes) {
  static constexpr std::array<std::uint32_t, 256> kTable = CrcTable();
  std::uint32_t crc = 0xFFFFFFFFU;
  for (qsizetype i = 0; i < bytes; ++i)
    crc = kTable[(crc ^ static_cast<std::uint8_t>(typeAndData[i])) & 0xFFU] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFU;
}

std::uint32_t ReadBigEndian(const char* at) {
  return qFromBigEndian<std::uint32_t>(at);
}

void AppendBigEndian(QByteArray& to, std::uint32_t value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  to.append(bytes, 4);
}

// The text of an iTXt chunk's data when it is not compressed.
std::optional<std::pair<QByteArray, QByteArray>> InternationalText(const QByteArray& data) {
  const qsizetype keywordEnd = data.indexOf('\0');
  if (keywordEnd < 1 || keywordEnd + 2 >= data.size()) return std::nullopt;
  if (data[keywordEnd + 1] != '\0') return std::nullopt;  // compressed
  const qsizetype languageEnd = data.indexOf('\0', keywordEnd + 3);
  if (languageEnd < 0) return std::nullopt;
  const qsizetype translatedEnd = data.indexOf('\0', languageEnd + 1);
  if (translatedEnd < 0) return std::nullopt;
  return std::pair{data.left(keywordEnd), data.mid(translatedEnd + 1)};
}

std::optional<std::pair<QByteArray, QByteArray>> LatinText(const QByteArray& data) {
  const qsizetype keywordEnd = data.indexOf('\0');
  if (keywordEnd < 1) return std::nullopt;
  return std::pair{data.left(keywordEnd), data.mid(keywordEnd + 1)};
}

}  // namespace

std::optional<QHash<QByteArray, QByteArray>> PngTexts(const QByteArray& png) {
  if (!png.startsWith(QByteArray(kPngSignature, kPngSignatureBytes))) return std::nullopt;
  QHash<QByteArray, QByteArray> texts;
  qsizetype at = kPngSignatureBytes;
  while (png.size() - at >= kChunkFrameBytes) {
    const std::uint32_t length = ReadBigEndian(png.constData() + at);
    if (length > static_cast<std::uint64_t>(png.size() - at - kChunkFrameBytes))
      return std::nullopt;
    const qsizetype dataBytes = static_cast<qsizetype>(length);
    const char* type = png.constData() + at + 4;
    const QByteArray typeName(type, 4);
    if (typeName == "IEND") return texts;
    const bool checked = ReadBigEndian(type + 4 + dataBytes) == ChunkCrc(type, 4 + dataBytes);
    const QByteArray data(type + 4, dataBytes);
    const auto text = !checked             ? std::nullopt
                      : typeName == "tEXt" ? LatinText(data)
                      : typeName == "iTXt" ? InternationalText(data)
                                           : std::nullopt;
    if (text && !texts.contains(text->first)) texts.insert(text->first, text->second);
    at += kChunkFrameBytes + dataBytes;
  }
  return std::nullopt;
}

QByteArray WithPngTexts(const QByteArray& png,
                        const std::vector<std::pair<QByteArray, QByteArray>>& texts) {
  // The signature, then the header chunk of 13 bytes of data.
  constexpr qsizetype kHeaderEnd = kPngSignatureBytes + kChunkFrameBytes + 13;
  if (!png.startsWith(QByteArray(kPngSignature, kPngSignatureBytes)) || png.size() < kHeaderEnd ||
      ReadBigEndian(png.constData() + kPngSignatureBytes) != 13 ||
      png.mid(kPngSignatureBytes + 4, 4) != "IHDR")
    return QByteArray();
  QByteArray chunks;
  for (const auto& [keyword, text] : texts) {
    if (keyword.isEmpty() || keyword.size() > kMaxKeywordBytes || keyword.contains('\0') ||
        text.contains('\0'))
      return QByteArray();
    const QByteArray typeAndData = "tEXt" + keyword + '\0' + text;
    AppendBigEndian(chunks, static_cast<std::uint32_t>(typeAndData.size() - 4));
    chunks.append(typeAndData);
    AppendBigEndian(chunks, ChunkCrc(typeAndData.constData(), typeAndData.size()));
  }
  return png.left(kHeaderEnd) + chunks + png.mid(kHeaderEnd);
}

}  // namespace tessivar
