#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QIODevice;

namespace tessivar {

// Writes `picture` to `device` in `format` (as the image writers name it)
// so that its colours read back as they are: its pixels with its ICC profile
// embedded where the format carries that profile, else its pixels converted
// to sRGB. `quality` goes to the writer unless it is negative. Answers why
// it failed, or nothing on success.
std::optional<QString> WritePictureKeepingColours(const QImage& picture, QIODevice& device,
                                                  const QByteArray& format, int quality);

}  // namespace tessivar
