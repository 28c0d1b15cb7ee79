#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

#include "scene/PictureFileStamp.h"

namespace tessivar {

// One picture decoded for the viewer, turned upright as its orientation tag
// says. `fullSize` is the picture's own size (upright) whatever size
// `picture` was decoded at; a null `picture` means the file could not be
// read as a picture.
struct ViewerDecode {
  QImage picture;
  QSize fullSize;
  std::optional<PictureFileStamp> stamp;  // taken before the file was read
  // Why there is no picture; logged where the decode is delivered, on the
  // window's thread (a decode may still end while the process exits).
  QString failure;
};

// The colours a picture is decoded in: sRGB, as shown, from the profile
// embedded in its file; or its own, with that profile on the picture, as a
// save in another type writes it.
enum class PictureColours { Srgb, Own };

// Decodes `path` fitted inside `box` (never enlarged), or at full size when
// there is no box. The file is read whole before the image reader sees it. A
// fitted decode is always in sRGB.
ViewerDecode DecodeViewerPicture(const QString& path, std::optional<QSize> box,
                                 PictureColours colours = PictureColours::Srgb);

}  // namespace tessivar
