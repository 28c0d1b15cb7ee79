#pragma once

#include <QByteArrayView>

#include <functional>

namespace tessivar {

// The segments of a JPEG file ahead of its picture data, for what the image
// readers do not hand on (the Exif thumbnail, a profile in chunks). The file
// comes from outside: every length is checked against the bytes there are.

// One segment: its marker's second byte and its data (after the length).
struct JpegSegment {
  unsigned char marker = 0;
  QByteArrayView data;
};

// How a walk through the segments ended: at the picture data, the end of the
// image or where `visit` said to stop; at the end of `bytes` before any of
// those (the file's first bytes only, or a file cut short); or at bytes that
// are no JPEG or no segment.
enum class JpegWalk { Ended, CutShort, Broken };

// Hands `visit` the segments of `bytes` in their order until the picture
// data, or until it answers false. Fill bytes before a marker are passed over.
JpegWalk WalkJpegSegments(QByteArrayView bytes,
                          const std::function<bool(const JpegSegment&)>& visit);

}  // namespace tessivar
