/*
 * Walks the head of a JPEG from marker to marker and hands each segment to a callback as a view
 * into the caller's bytes, so a view lasts no longer than those bytes.
 */
#include "scene/JpegSegments.h"

namespace tessivar {

namespace {

constexpr unsigned char kMarkerStart = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;

}  // namespace

JpegWalk WalkJpegSegments(QByteArrayView bytes,
                          const std::function<bool(const JpegSegment&)>& visit) {
  const auto at = [&](qsizetype offset) { return static_cast<unsigned char>(bytes[offset]); };
  if (bytes.size() < 2) return JpegWalk::CutShort;
  if (at(0) != kMarkerStart || at(1) != kStartOfImage) return JpegWalk::Broken;
  // Each segment is a marker and a big-endian length that counts itself.
  qsizetype position = 2;
  while (true) {
    // Stops on the last 0xFF of a run, so that the byte after it is the marker's code.
    while (position + 1 < bytes.size() && at(position) == kMarkerStart &&
           at(position + 1) == kMarkerStart)
      ++position;
    if (position + 4 > bytes.size()) return JpegWalk::CutShort;
    if (at(position) != kMarkerStart) return JpegWalk::Broken;
    const unsigned char marker = at(position + 1);
    if (marker == kStartOfScan || marker == kEndOfImage) return JpegWalk::Ended;
    const qsizetype length = (qsizetype(at(position + 2)) << 8) | at(position + 3);
    // The length counts its own two bytes; a smaller one would make the data size below negative.
    if (length < 2) return JpegWalk::Broken;
    if (position + 2 + length > bytes.size()) return JpegWalk::CutShort;
    if (!visit({.marker = marker, .data = bytes.sliced(position + 4, length - 2)}))
      return JpegWalk::Ended;
    // The length leaves out the two marker bytes: a segment at 2 with length 16 puts the next at
    // 20.
    position += 2 + length;
  }
}

}  // namespace tessivar
