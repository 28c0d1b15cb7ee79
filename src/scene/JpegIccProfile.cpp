/*
 * Gathers the numbered profile chunks while walking the segments and joins them only when the walk
 * ends properly; a walk cut short or broken discards what was gathered.
 */
#include "scene/JpegIccProfile.h"

#include <map>

#include "scene/JpegSegments.h"

namespace tessivar {

namespace {

constexpr unsigned char kApp2 = 0xE2;

// "ICC_PROFILE" with its terminating zero, then the chunk's number (from 1)
// and the number of chunks.
constexpr QByteArrayView kIccSignature("ICC_PROFILE\0", 12);
constexpr qsizetype kChunkHeader = kIccSignature.size() + 2;

// The chunks by their number, all of one count.
class IccChunks {
 public:
  void Add(QByteArrayView segment) {
    const auto number = static_cast<unsigned char>(segment[kIccSignature.size()]);
    const auto count = static_cast<unsigned char>(segment[kIccSignature.size() + 1]);
    // One bad chunk spoils the profile for good: after chunk 1 of 3, a 2 of 4 or a second 1 sets
    // broken_.
    if (number == 0 || number > count || (count_ != 0 && count != count_) ||
        chunks_.contains(number)) {
      broken_ = true;
      return;
    }
    count_ = count;
    chunks_.emplace(number, segment.sliced(kChunkHeader));
  }

  QByteArray Profile() const {
    // The numbers held are distinct and lie within 1 to count_, so a matching size means none is
    // missing.
    if (broken_ || count_ == 0 || chunks_.size() != count_) return QByteArray();
    QByteArray profile;
    for (const auto& [number, chunk] : chunks_) profile.append(chunk);
    return profile;
  }

 private:
  // Sorted by number, so chunks met out of order still join correctly; the views point into the
  // caller's bytes.
  std::map<unsigned char, QByteArrayView> chunks_;
  unsigned char count_ = 0;
  bool broken_ = false;
};

}  // namespace

std::optional<QByteArray> JpegIccProfile(QByteArrayView bytes) {
  IccChunks chunks;
  const JpegWalk walk = WalkJpegSegments(bytes, [&](const JpegSegment& segment) {
    if (segment.marker == kApp2 && segment.data.size() >= kChunkHeader &&
        segment.data.startsWith(kIccSignature))
      chunks.Add(segment.data);
    return true;
  });
  switch (walk) {
    case JpegWalk::Ended:
      return chunks.Profile();
    case JpegWalk::CutShort:
      return std::nullopt;
    case JpegWalk::Broken:
      break;
  }
  return QByteArray();
}

}  // namespace tessivar
