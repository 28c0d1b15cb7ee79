#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace tessivar {

// Decodes a JPEG file's bytes for a thumbnail that fits `box` (scaled up to
// it too with `enlarge`), as fast as the JPEG library goes: at the smallest
// of its scales whose picture still covers the thumbnail, with its fast
// inverse DCT and plain upsampling when that scale is a reduction, then
// scaled smoothly to the fit. The
// picture comes turned as its Exif orientation says and in sRGB from its
// embedded profile. A null image when the bytes are no JPEG this decode
// takes (CMYK, say), are broken before the picture is whole, or would need
// more memory than the image readers' allocation limit: the image readers
// then get their turn.
QImage DecodeJpegThumbnail(QByteArrayView file, const QSize& box, bool enlarge);

}  // namespace tessivar
