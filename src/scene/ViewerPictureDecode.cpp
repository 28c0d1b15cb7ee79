#include "scene/ViewerPictureDecode.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "scene/EmbeddedIccProfile.h"
#include "scene/FittedPictureRead.h"
#include "scene/SrgbConversion.h"

namespace tessivar {

namespace {

// The picture at full size in the colours asked for. In its own, a profile
// the reader dropped (a PNG's that Qt cannot parse) is put on it, for an
// image writer to embed.
void GiveColours(QImage& picture, QByteArrayView file, PictureColours colours) {
  if (colours == PictureColours::Srgb) {
    ConvertDecodedToSrgb(picture, file);
    return;
  }
  if (!picture.colorSpace().iccProfile().isEmpty()) return;
  const QByteArray profile = EmbeddedIccProfile(picture, file);
  if (!profile.isEmpty()) picture.setColorSpace(QColorSpace::fromIccProfile(profile));
}

}  // namespace

ViewerDecode DecodeViewerPicture(const QString& path, std::optional<QSize> box,
                                 PictureColours colours) {
  ViewerDecode decode;
  decode.stamp = StampOfFile(path);
  // The image readers share one lock while they look at a file's first
  // bytes: reading the file beforehand keeps a slow disk from holding up the
  // strip's decodes.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    decode.failure = "cannot read " + path + ": " + file.errorString();
    return decode;
  }
  QByteArray bytes = file.readAll();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  const bool onItsSide = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  if (box) {
    decode.picture = ReadFitted(reader, *box, /*enlarge=*/false);
  } else {
    decode.picture = reader.read();
    GiveColours(decode.picture, bytes, colours);
  }
  if (decode.picture.isNull()) {
    decode.failure = "cannot decode " + path + ": " + reader.errorString();
    return decode;
  }
  // A reader that cannot tell the size beforehand decodes at full size.
  decode.fullSize =
      stored.isValid() ? (onItsSide ? stored.transposed() : stored) : decode.picture.size();
  return decode;
}

}  // namespace tessivar
