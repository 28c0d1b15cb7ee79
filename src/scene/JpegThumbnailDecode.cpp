#include "scene/JpegThumbnailDecode.h"

#include <QImageReader>

// jpeglib.h wants size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <optional>

#include <jpeglib.h>

#include "imageformats/DecodeCeiling.h"
#include "scene/ExifThumbnail.h"
#include "scene/FittedPictureRead.h"
#include "scene/JpegIccProfile.h"
#include "scene/SrgbConversion.h"

namespace tessivar {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the step that was running. Warnings (a file cut
// short reads as grey to its end) are left unsaid.
struct JpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
};

[[noreturn]] void JumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void Unsaid(j_common_ptr /*info*/, int /*level*/) {}

// Each step runs libjpeg under its own jump target and holds nothing that
// needs destroying, so a jump out of it leaves nothing behind.
bool ReadHeader(jpeg_decompress_struct& info, JpegErrors& errors) {
  if (setjmp(errors.jump) != 0) return false;
  return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

bool StartDecompress(jpeg_decompress_struct& info, JpegErrors& errors) {
  if (setjmp(errors.jump) != 0) return false;
  return jpeg_start_decompress(&info) == TRUE;
}

bool ReadLines(jpeg_decompress_struct& info, JpegErrors& errors, uchar* bits,
               qsizetype bytesPerLine) {
  if (setjmp(errors.jump) != 0) return false;
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = bits + info.output_scanline * bytesPerLine;
    if (jpeg_read_scanlines(&info, &line, 1) != 1) return false;
  }
  jpeg_finish_decompress(&info);
  return true;
}

// Destroys the decompressor however the decode ends.
class Decompressor {
 public:
  explicit Decompressor(QByteArrayView file) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = JumpOut;
    errors_.manager.emit_message = Unsaid;
    jpeg_create_decompress(&info_);
    // The buffers of a progressive picture are held whole: they stay within
    // the readers' limit, and past it the library fails instead.
    if (const int megabytes = QImageReader::allocationLimit(); megabytes > 0)
      info_.mem->max_memory_to_use = static_cast<long>(megabytes) << 20;
    jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(file.data()),
                 static_cast<unsigned long>(file.size()));
  }
  ~Decompressor() { jpeg_destroy_decompress(&info_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct& Info() { return info_; }
  JpegErrors& Errors() { return errors_; }

 private:
  JpegErrors errors_;
  jpeg_decompress_struct info_{};
};

// The smallest of the library's scales (n/8) whose picture of `stored` is at
// least `wanted` on both sides; full size when none is.
unsigned ScaleEighths(const QSize& stored, const QSize& wanted) {
  for (unsigned eighths = 1; eighths < 8; ++eighths) {
    const qint64 width = (qint64(stored.width()) * eighths + 7) / 8;
    const qint64 height = (qint64(stored.height()) * eighths + 7) / 8;
    if (width >= wanted.width() && height >= wanted.height()) return eighths;
  }
  return 8;
}

// The pixel layout of QImage::Format_RGB32 in memory: 0xffRRGGBB words.
constexpr J_COLOR_SPACE kRgb32Order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

}  // namespace

QImage DecodeJpegThumbnail(QByteArrayView file, const QSize& box, bool enlarge) {
  if (!file.startsWith(QByteArrayView("\xFF\xD8\xFF", 3)) || box.isEmpty()) return QImage();
  Decompressor decompressor(file);
  jpeg_decompress_struct& info = decompressor.Info();
  if (!ReadHeader(info, decompressor.Errors())) return QImage();
  const bool gray = info.jpeg_color_space == JCS_GRAYSCALE;
  if (!gray && info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB)
    return QImage();

  const QSize stored(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
  const QImageIOHandler::Transformations turn = ExifOrientation(file);
  const bool onItsSide = turn.testFlag(QImageIOHandler::TransformationRotate90);
  const QSize shown = onItsSide ? stored.transposed() : stored;
  const QSize fitted = FittedSize(shown, box, enlarge);
  const QSize fittedStored = onItsSide ? fitted.transposed() : fitted;

  info.scale_num = ScaleEighths(stored, fittedStored);
  info.scale_denom = 8;
  // Scaled down while decoding, the fast settings lose nothing the thumbnail
  // could show; a picture decoded at its own size keeps the careful ones.
  const bool reduced = info.scale_num < 8;
  info.dct_method = reduced ? JDCT_IFAST : JDCT_ISLOW;
  info.do_fancy_upsampling = reduced ? FALSE : TRUE;
  info.do_block_smoothing = reduced ? FALSE : TRUE;
  info.out_color_space = gray ? JCS_GRAYSCALE : kRgb32Order;
  jpeg_calc_output_dimensions(&info);
  const QSize decoded(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  if (!imageformats::FitsAllocationLimit(decoded)) return QImage();
  QImage picture(decoded, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
  if (picture.isNull() || !StartDecompress(info, decompressor.Errors()) ||
      QSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height)) != decoded ||
      !ReadLines(info, decompressor.Errors(), picture.bits(), picture.bytesPerLine()))
    return QImage();

  if (decoded != fittedStored)
    picture = picture.scaled(fittedStored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  picture = TurnedUpright(std::move(picture), turn);
  ConvertToSrgb(picture, JpegIccProfile(file).value_or(QByteArray()));
  return picture;
}

}  // namespace tessivar
