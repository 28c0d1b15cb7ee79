/*
 * Serves Qt's reader calls for formats whose libraries decode a picture whole. The size and format
 * options and read() all go through Header(), which loads the file and has the subclass parse it
 * once. read() then checks the size, has the subclass decode, and scales last.
 */
#include "imageformats/WholeImageHandler.h"

#include <QColorSpace>

#include "imageformats/DecodeCeiling.h"
#include "imageformats/ImageFormatsLog.h"

namespace tessivar::imageformats {

const std::optional<ImageHeader>& WholeImageHandler::Header() {
  if (headerRead_) return header_;
  // Set before the attempt, so a failure is remembered too: the device has been consumed and a
  // second read would not start at the same place.
  headerRead_ = true;
  std::optional<QByteArray> bytes = device() ? ReadWithinLimit(*device()) : std::nullopt;
  if (!bytes) {
    qCWarning(lcImageFormats) << format() << "file refused: larger than the allocation limit";
    return header_;
  }
  // The bytes must be in place first, because ReadHeader() takes them from FileBytes().
  bytes_ = std::move(*bytes);
  header_ = ReadHeader();
  return header_;
}

bool WholeImageHandler::read(QImage* image) {
  const std::optional<ImageHeader>& header = Header();
  if (!header) return false;
  if (!FitsAllocationLimit(header->size)) {
    qCWarning(lcImageFormats) << format() << "picture of" << header->size
                              << "refused: over the allocation limit";
    return false;
  }
  QImage whole = DecodeWhole();
  if (whole.isNull()) return false;
  // The limit was checked for the size the header gave.
  if (whole.size() != header->size) {
    qCWarning(lcImageFormats) << format() << "picture decoded at" << whole.size()
                              << "where its header says" << header->size;
    return false;
  }
  // An unset or empty scaled size, or one equal to the picture's, leaves the decoded pixels as
  // they are.
  if (scaledSize_.isValid() && !scaledSize_.isEmpty() && scaledSize_ != whole.size()) {
    *image = whole.scaled(scaledSize_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image->setColorSpace(whole.colorSpace());
  } else {
    *image = std::move(whole);
  }
  return !image->isNull();
}

QVariant WholeImageHandler::option(ImageOption option) const {
  // Answered without the header, so asking for it does not read the device.
  if (option == ScaledSize) return scaledSize_;
  if (option != Size && option != ImageFormat) return {};
  // Reading the header once caches it; what the handler answers stays the same.
  const std::optional<ImageHeader>& header = const_cast<WholeImageHandler*>(this)->Header();
  if (!header) return {};
  if (option == Size) return header->size;
  return header->format;
}

void WholeImageHandler::setOption(ImageOption option, const QVariant& value) {
  if (option == ScaledSize) scaledSize_ = value.toSize();
}

bool WholeImageHandler::supportsOption(ImageOption option) const {
  return option == Size || option == ImageFormat || option == ScaledSize;
}

}  // namespace tessivar::imageformats
