#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <utility>
#include <vector>

namespace tessivar {

// The chunks of a PNG file, read and written where Qt's image readers and
// writers leave something out: text keywords with a colon, a profile they
// cannot parse. The file comes from outside: every length is checked
// against the bytes there are.

// Whether `bytes` begin as a PNG file does.
bool IsPng(QByteArrayView bytes);

// One chunk as it lies in the file: its type, its data and whether its
// checksum matches them.
struct PngChunk {
  QByteArrayView type;
  QByteArrayView data;
  bool checked = false;
};

// How a walk through the chunks ended: at the end chunk (or where `visit`
// said to stop), or at bytes that are no whole chunk.
enum class PngWalk { Ended, Broken };

// Hands `visit` the chunks of `png` in their order, up to the end chunk (not
// handed over) or until it answers false. Broken when `png` is no PNG or ends
// inside a chunk or before its end chunk.
PngWalk WalkPngChunks(QByteArrayView png, const std::function<bool(const PngChunk&)>& visit);

// `png` with `chunks` (type and data) put right after its header chunk, where
// readers that stop at the image data still find them. Empty when `png` does
// not begin with a PNG header chunk.
QByteArray WithPngChunksAfterHeader(const QByteArray& png,
                                    const std::vector<std::pair<QByteArray, QByteArray>>& chunks);

}  // namespace tessivar
