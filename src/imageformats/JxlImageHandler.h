#pragma once

#include <QIODevice>

#include "imageformats/WholeImageHandler.h"

namespace tessivar::imageformats {

// JPEG XL pictures through libjxl: the first frame, decoded to 8-bit RGB or
// RGBA and turned upright as the file's orientation says. The pixels are in
// the file's own colour space, whose ICC profile goes on the image, where
// libjxl can give them so; a picture coded in its own (XYB) colours from an
// ICC-described original, which libjxl cannot bring back to that profile by
// itself, is decoded to sRGB.
class JxlImageHandler : public WholeImageHandler {
 public:
  bool canRead() const override;
  // Whether the device's next bytes begin a JPEG XL codestream or container.
  static bool CanRead(QIODevice* device);

 private:
  std::optional<ImageHeader> ReadHeader() override;
  QImage DecodeWhole() override;
};

}  // namespace tessivar::imageformats
