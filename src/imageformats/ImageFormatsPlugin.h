#pragma once

#include <QImageIOPlugin>

namespace tessivar::imageformats {

// The image readers' plug-in for HEIF (HEIC, AVIF) and JPEG XL files, built
// into the program. A file is given to the handler its bytes belong to,
// whatever its name says; the name decides only for bytes neither library
// recognises, whose handler then fails to read them.
class ImageFormatsPlugin : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "ImageFormats.json")

 public:
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
  QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};

}  // namespace tessivar::imageformats
