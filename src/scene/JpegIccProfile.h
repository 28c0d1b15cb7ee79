#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace tessivar {

// The ICC profile a JPEG file embeds in its APP2 segments ("ICC_PROFILE",
// each segment a numbered chunk of it), put back together. Empty when the
// file has none, or its chunks do not make one whole profile (one missing or
// given twice, counts that disagree); nullopt when `bytes`, the file's first
// bytes, end before the segments ahead of the picture data do, so the profile
// may lie further on. The file comes from outside: every length is checked
// against the bytes there are.
std::optional<QByteArray> JpegIccProfile(QByteArrayView bytes);

}  // namespace tessivar
