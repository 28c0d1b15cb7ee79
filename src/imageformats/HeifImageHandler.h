#pragma once

#include <QIODevice>

#include <memory>

#include "imageformats/WholeImageHandler.h"

struct heif_context;
struct heif_image_handle;

namespace tessivar::imageformats {

// HEIF pictures, HEVC (HEIC) and AV1 (AVIF) coded, through libheif: the
// primary image of the file, decoded to 8-bit RGB or RGBA in the file's own
// colour space, with its ICC profile on the image. libheif applies the
// file's rotation, mirroring and crop; the size it answers is the shown one.
class HeifImageHandler : public WholeImageHandler {
 public:
  HeifImageHandler();
  ~HeifImageHandler() override;
  HeifImageHandler(const HeifImageHandler&) = delete;
  HeifImageHandler& operator=(const HeifImageHandler&) = delete;

  bool canRead() const override;
  // Whether the device's next bytes begin a HEIF file libheif can read.
  static bool CanRead(QIODevice* device);

 private:
  std::optional<ImageHeader> ReadHeader() override;
  QImage DecodeWhole() override;

  struct ContextFree {
    void operator()(heif_context* context) const;
  };
  struct HandleRelease {
    void operator()(heif_image_handle* handle) const;
  };
  std::unique_ptr<heif_context, ContextFree> context_;
  std::unique_ptr<heif_image_handle, HandleRelease> primary_;
};

}  // namespace tessivar::imageformats
