#include "scene/ColourKeepingWrite.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QImageWriter>

#include "scene/PngChunks.h"
#include "scene/PngIccProfile.h"
#include "scene/SrgbConversion.h"

namespace tessivar {

namespace {

std::optional<QString> Write(const QImage& picture, QIODevice& device, const QByteArray& format,
                             int quality) {
  QImageWriter writer(&device, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(picture)) return writer.errorString();
  return std::nullopt;
}

// A PNG with a profile Qt's writer leaves out (one it cannot parse): the
// profile's chunk is added to what the writer made.
std::optional<QString> WritePngWithProfile(const QImage& picture, QIODevice& device,
                                           const QByteArray& profile) {
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  if (std::optional<QString> failure = Write(picture, png, "png", -1)) return failure;
  const QByteArray chunk = PngIccChunkData(profile);
  const QByteArray tagged =
      chunk.isEmpty() ? QByteArray() : WithPngChunksAfterHeader(png.data(), {{"iCCP", chunk}});
  if (tagged.isEmpty())
    return QCoreApplication::translate("ColourKeepingWrite", "无法嵌入颜色配置文件");
  if (device.write(tagged) != tagged.size()) return device.errorString();
  return std::nullopt;
}

}  // namespace

std::optional<QString> WritePictureKeepingColours(const QImage& picture, QIODevice& device,
                                                  const QByteArray& format, int quality) {
  const QColorSpace colours = picture.colorSpace();
  const QByteArray profile = colours.iccProfile();
  // The JPEG writer embeds any profile; the PNG, TIFF and WebP ones only
  // those Qt can parse; the others none.
  const bool carried =
      format == "jpeg" ||
      ((format == "png" || format == "tiff" || format == "webp") && colours.isValid());
  if (profile.isEmpty() || colours == QColorSpace(QColorSpace::SRgb) || carried)
    return Write(picture, device, format, quality);
  if (format == "png") return WritePngWithProfile(picture, device, profile);
  QImage inSrgb = picture;
  ConvertToSrgb(inSrgb, profile);
  return Write(inSrgb, device, format, quality);
}

}  // namespace tessivar
