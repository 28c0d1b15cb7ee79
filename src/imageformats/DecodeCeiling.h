#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QSize>

#include <optional>

namespace tessivar::imageformats {

// The longest side a picture of these formats may have: what a JPEG can
// hold. The area is bounded by the image readers' allocation limit.
constexpr int kMaxPictureSide = 65535;

// Whether a picture of `size`, four bytes a pixel, stays within the image
// readers' allocation limit (QImageReader::allocationLimit()).
bool FitsAllocationLimit(const QSize& size);

// The rest of `device`; nothing when it holds more than the allocation limit
// allows (no file that large decodes within it) or cannot be read.
std::optional<QByteArray> ReadWithinLimit(QIODevice& device);

}  // namespace tessivar::imageformats
