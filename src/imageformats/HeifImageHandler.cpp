#include "imageformats/HeifImageHandler.h"

#include <libheif/heif.h>

#include <QColorSpace>

#include "imageformats/DecodeCeiling.h"
#include "imageformats/ImageFormatsLog.h"

namespace tessivar::imageformats {

namespace {

// The file type box, with room for a long list of compatible brands.
constexpr qint64 kHeifSniffBytes = 256;

// libheif registers its decoders once per process; they stay for its life:
// a decode may still run on a worker thread while the process ends.
void InitialiseLibheifOnce() {
  static const bool initialised = [] {
    const heif_error error = heif_init(nullptr);
    if (error.code != heif_error_Ok) qCWarning(lcImageFormats) << "libheif:" << error.message;
    return true;
  }();
  (void)initialised;
}

bool Failed(const heif_error& error, const char* what) {
  if (error.code == heif_error_Ok) return false;
  qCWarning(lcImageFormats) << "HEIF" << what << "failed:" << error.message;
  return true;
}

void ReleaseImage(void* image) {
  heif_image_release(static_cast<heif_image*>(image));
}

// The ICC profile the file gives its picture; empty when it gives none (or
// names its colours with code points only).
QByteArray IccProfileOf(const heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type != heif_color_profile_type_rICC && type != heif_color_profile_type_prof) return {};
  QByteArray profile(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
  if (profile.isEmpty() ||
      Failed(heif_image_handle_get_raw_color_profile(handle, profile.data()), "colour profile"))
    return {};
  return profile;
}

}  // namespace

void HeifImageHandler::ContextFree::operator()(heif_context* context) const {
  heif_context_free(context);
}

void HeifImageHandler::HandleRelease::operator()(heif_image_handle* handle) const {
  heif_image_handle_release(handle);
}

HeifImageHandler::HeifImageHandler() = default;
HeifImageHandler::~HeifImageHandler() = default;

bool HeifImageHandler::canRead() const {
  return CanRead(device());
}

bool HeifImageHandler::CanRead(QIODevice* device) {
  if (device == nullptr) return false;
  const QByteArray head = device->peek(kHeifSniffBytes);
  return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()),
                             int(head.size())) == heif_filetype_yes_supported;
}

std::optional<ImageHeader> HeifImageHandler::ReadHeader() {
  const QByteArray& bytes = FileBytes();
  InitialiseLibheifOnce();
  context_.reset(heif_context_alloc());
  if (!context_) return std::nullopt;
  heif_context_set_maximum_image_size_limit(context_.get(), kMaxPictureSide);
  // The bytes are the handler's and outlive the context.
  if (Failed(heif_context_read_from_memory_without_copy(context_.get(), bytes.constData(),
                                                        size_t(bytes.size()), nullptr),
             "reading")) {
    return std::nullopt;
  }
  heif_image_handle* primary = nullptr;
  if (Failed(heif_context_get_primary_image_handle(context_.get(), &primary), "primary image"))
    return std::nullopt;
  primary_.reset(primary);
  const bool alpha = heif_image_handle_has_alpha_channel(primary) != 0;
  const bool premultiplied = heif_image_handle_is_premultiplied_alpha(primary) != 0;
  return ImageHeader{
      QSize(heif_image_handle_get_width(primary), heif_image_handle_get_height(primary)),
      !alpha          ? QImage::Format_RGB888
      : premultiplied ? QImage::Format_RGBA8888_Premultiplied
                      : QImage::Format_RGBA8888};
}

QImage HeifImageHandler::DecodeWhole() {
  const QImage::Format format = option(ImageFormat).value<QImage::Format>();
  std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
      heif_decoding_options_alloc(), &heif_decoding_options_free);
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  if (Failed(heif_decode_image(primary_.get(), &decoded, heif_colorspace_RGB,
                               format == QImage::Format_RGB888 ? heif_chroma_interleaved_RGB
                                                               : heif_chroma_interleaved_RGBA,
                               options.get()),
             "decoding")) {
    heif_image_release(decoded);
    return {};
  }
  int stride = 0;
  // Writable, so that the image takes a colour space without a copy of its pixels.
  uint8_t* pixels = heif_image_get_plane(decoded, heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  if (pixels == nullptr || width <= 0 || height <= 0) {
    heif_image_release(decoded);
    return {};
  }
  // The image uses libheif's pixels in place and frees them when it goes.
  QImage image(pixels, width, height, stride, format, &ReleaseImage, decoded);
  if (const QByteArray profile = IccProfileOf(primary_.get()); !profile.isEmpty())
    image.setColorSpace(QColorSpace::fromIccProfile(profile));
  return image;
}

}  // namespace tessivar::imageformats
