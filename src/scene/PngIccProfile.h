#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tessivar {

// The ICC profile a PNG file embeds in its iCCP chunk, inflated. Empty when
// the file has none ahead of its picture data, or the chunk is damaged (its
// checksum differs, its stream breaks off) or inflates to more than
// kMaxPngIccProfileBytes. The file comes from outside: every length is
// checked against the bytes there are.
QByteArray PngIccProfile(QByteArrayView bytes);

// The data of an iCCP chunk that embeds `profile`; empty when it cannot be
// compressed.
QByteArray PngIccChunkData(const QByteArray& profile);

// More than the largest profiles printers are described with.
inline constexpr qsizetype kMaxPngIccProfileBytes = 16 << 20;

}  // namespace tessivar
