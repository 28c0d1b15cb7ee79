#include "scene/JpegIccProfile.h"

#include <map>

namespace tessivar {

namespace {

namespace marker {
constexpr unsigned char kStart = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kApp2 = 0xE2;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
}  // namespace marker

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
    if (number == 0 || number > count || (count_ != 0 && count != count_) ||
        chunks_.contains(number)) {
      broken_ = true;
      return;
    }
    count_ = count;
    chunks_.emplace(number, segment.sliced(kChunkHeader));
  }

  QByteArray Profile() const {
    if (broken_ || count_ == 0 || chunks_.size() != count_) return QByteArray();
    QByteArray profile;
    for (const auto& [number, chunk] : chunks_) profile.append(chunk);
    return profile;
  }

 private:
  std::map<unsigned char, QByteArrayView> chunks_;
  unsigned char count_ = 0;
  bool broken_ = false;
};

}  // namespace

std::optional<QByteArray> JpegIccProfile(QByteArrayView bytes) {
  const auto at = [&](qsizetype offset) { return static_cast<unsigned char>(bytes[offset]); };
  if (bytes.size() < 2) return std::nullopt;
  if (at(0) != marker::kStart || at(1) != marker::kStartOfImage) return QByteArray();
  IccChunks chunks;
  // The segments before the picture data, each a marker and a big-endian
  // length that counts itself.
  qsizetype position = 2;
  while (true) {
    // A marker may be preceded by any number of fill bytes.
    while (position + 1 < bytes.size() && at(position) == marker::kStart &&
           at(position + 1) == marker::kStart)
      ++position;
    if (position + 4 > bytes.size()) return std::nullopt;
    if (at(position) != marker::kStart) return QByteArray();
    const unsigned char marker = at(position + 1);
    if (marker == marker::kStartOfScan || marker == marker::kEndOfImage) return chunks.Profile();
    const qsizetype length = (qsizetype(at(position + 2)) << 8) | at(position + 3);
    if (length < 2) return QByteArray();
    if (position + 2 + length > bytes.size()) return std::nullopt;
    const QByteArrayView segment = bytes.sliced(position + 4, length - 2);
    if (marker == marker::kApp2 && segment.size() >= kChunkHeader &&
        segment.startsWith(kIccSignature))
      chunks.Add(segment);
    position += 2 + length;
  }
}

}  // namespace tessivar
