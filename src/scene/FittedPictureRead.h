#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>

namespace tessivar {

// Decodes the reader's picture with its orientation applied, at the size
// that fits `box` keeping its proportions, so a large picture is never held
// whole (JPEG scales while decoding). The fit is worked out on the picture
// as shown: a picture stored on its side is turned before it is fitted.
// With `enlarge` false a picture already inside the box keeps its size.
// The picture comes in sRGB from the profile embedded in it; a PNG's
// profile is read from the file's bytes when the reader reads from a buffer
// holding them.
QImage ReadFitted(QImageReader& reader, const QSize& box, bool enlarge);

// The size a picture shown at `shown` takes in `box`, keeping its
// proportions; with `enlarge` false one already inside keeps its size.
QSize FittedSize(const QSize& shown, const QSize& box, bool enlarge);

// The same fit for a picture already decoded (upright).
QImage FitImage(const QImage& picture, const QSize& box, bool enlarge);

}  // namespace tessivar
