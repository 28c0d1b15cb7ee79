#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>
#include <utility>
#include <vector>

namespace tessivar {

// The text a PNG file carries in its own chunks, read and written here
// because Qt's image readers take a keyword with a colon in it for a
// "key: value" pair of their own.

// The texts of the uncompressed text chunks (tEXt; iTXt as UTF-8) by
// keyword, the first of each keyword; those with a wrong checksum are left
// out. None when `png` is not a PNG made of whole chunks up to its end chunk.
std::optional<QHash<QByteArray, QByteArray>> PngTexts(const QByteArray& png);

// `png` with a tEXt chunk (Latin-1) for each pair of keyword and text put
// right after its header chunk, where readers that stop at the image data
// still find them. Empty when `png` does not begin with a PNG header chunk.
QByteArray WithPngTexts(const QByteArray& png,
                        const std::vector<std::pair<QByteArray, QByteArray>>& texts);

}  // namespace tessivar
