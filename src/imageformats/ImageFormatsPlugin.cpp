/*
 * Tells Qt whether a picture can be read and makes the handler that reads it. A format key is
 * accepted without touching the device, while an empty key has both handlers peek at the bytes.
 */
#include "imageformats/ImageFormatsPlugin.h"

#include <memory>

#include "imageformats/HeifImageHandler.h"
#include "imageformats/JxlImageHandler.h"

namespace tessivar::imageformats {

namespace {

bool IsHeifKey(const QByteArray& format) {
  return format == "heif" || format == "heic" || format == "avif";
}

}  // namespace

QImageIOPlugin::Capabilities ImageFormatsPlugin::capabilities(QIODevice* device,
                                                              const QByteArray& format) const {
  if (IsHeifKey(format) || format == "jxl") return CanRead;
  if (!format.isEmpty() || device == nullptr || !device->isReadable()) return {};
  return HeifImageHandler::CanRead(device) || JxlImageHandler::CanRead(device) ? CanRead
                                                                               : Capabilities();
}

QImageIOHandler* ImageFormatsPlugin::create(QIODevice* device, const QByteArray& format) const {
  // The bytes are tried before the key: HEIF bytes under the key "jxl" get the HEIF handler. With
  // bytes neither handler knows, the key alone picks, and an unknown key gives null.
  const bool jxl = JxlImageHandler::CanRead(device);
  const bool heif = !jxl && (HeifImageHandler::CanRead(device) || IsHeifKey(format));
  if (!jxl && !heif && format != "jxl") return nullptr;
  std::unique_ptr<QImageIOHandler> handler;
  if (heif)
    handler = std::make_unique<HeifImageHandler>();
  else
    handler = std::make_unique<JxlImageHandler>();
  handler->setDevice(device);
  handler->setFormat(format);
  return handler.release();
}

}  // namespace tessivar::imageformats
