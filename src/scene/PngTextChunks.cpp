/*
 * Reads keyword and text pairs out of a PNG's chunks and writes new ones in, leaving the chunk
 * framing and checksums to PngChunks. Texts stay raw bytes both ways. The hash does not tell which
 * chunk type, and so which encoding, a text came from.
 */
#include "scene/PngTextChunks.h"

#include "scene/PngChunks.h"

namespace tessivar {

namespace {

// A keyword is 1 to 79 bytes.
constexpr qsizetype kMaxKeywordBytes = 79;

// The text of an iTXt chunk's data when it is not compressed.
std::optional<std::pair<QByteArray, QByteArray>> InternationalText(const QByteArray& data) {
  const qsizetype keywordEnd = data.indexOf('\0');
  // The compression flag and method follow the keyword's zero, and both must be there before the
  // flag is read.
  if (keywordEnd < 1 || keywordEnd + 2 >= data.size()) return std::nullopt;
  if (data[keywordEnd + 1] != '\0') return std::nullopt;  // compressed
  // Skips the zero, the flag and the method: with the keyword "Title" the zero is at 5 and the
  // language starts at 8.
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
  QHash<QByteArray, QByteArray> texts;
  const PngWalk walk = WalkPngChunks(png, [&](const PngChunk& chunk) {
    const QByteArray data = chunk.data.toByteArray();
    const auto text = !chunk.checked                         ? std::nullopt
                      : chunk.type == QByteArrayView("tEXt") ? LatinText(data)
                      : chunk.type == QByteArrayView("iTXt") ? InternationalText(data)
                                                             : std::nullopt;
    // Both chunk types share one hash, so the first in file order wins across them.
    if (text && !texts.contains(text->first)) texts.insert(text->first, text->second);
    return true;
  });
  // Texts gathered before the break are dropped too.
  if (walk == PngWalk::Broken) return std::nullopt;
  return texts;
}

QByteArray WithPngTexts(const QByteArray& png,
                        const std::vector<std::pair<QByteArray, QByteArray>>& texts) {
  std::vector<std::pair<QByteArray, QByteArray>> chunks;
  chunks.reserve(texts.size());
  for (const auto& [keyword, text] : texts) {
    // A zero would end the keyword early for a reader. One bad pair fails the whole call, while an
    // empty text passes.
    if (keyword.isEmpty() || keyword.size() > kMaxKeywordBytes || keyword.contains('\0') ||
        text.contains('\0'))
      return QByteArray();
    chunks.emplace_back("tEXt", keyword + '\0' + text);
  }
  return WithPngChunksAfterHeader(png, chunks);
}

}  // namespace tessivar
