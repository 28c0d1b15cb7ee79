#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

namespace tessivar {

// The ICC profile embedded in the file a picture was just decoded from
// (`file`, the file's bytes); empty when it has none. A PNG's comes from its
// iCCP chunk: Qt's reader keeps it only when Qt can parse it, and makes a
// colour space of its own from the gamma and chromaticity chunks, which are
// no profile. Any other's is the one its reader, or the image plug-in, kept
// on the picture.
QByteArray EmbeddedIccProfile(const QImage& picture, QByteArrayView file);

}  // namespace tessivar
