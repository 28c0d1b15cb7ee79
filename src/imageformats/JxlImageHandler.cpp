/*
 * Decodes JPEG XL files held in memory, using a fresh libjxl decoder for each of two passes. The
 * first pass stops at the basic info and gives the size and pixel format, which the base class
 * caches. The second runs an event loop that picks the colour space, hands libjxl an image to fill
 * and ends at the first full picture. Both passes read the bytes the base class keeps, so the
 * header must have been read before the pixels are decoded.
 */
#include "imageformats/JxlImageHandler.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <QColorSpace>

#include <algorithm>
#include <climits>

#include "imageformats/ImageFormatsLog.h"

namespace tessivar::imageformats {

namespace {

// The signature of a container, the longer of the two.
constexpr qint64 kJxlSniffBytes = 12;

// A decoder over the whole file, the events subscribed to delivered in turn.
JxlDecoderPtr DecoderOver(const QByteArray& bytes, int events) {
  // The decoder reads the bytes in place, so they must stay alive and unchanged as long as it
  // does; the callers pass the handler's own FileBytes().
  JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
  if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                         size_t(bytes.size())) != JXL_DEC_SUCCESS) {
    return nullptr;
  }
  // The whole file has been given, so the decoder is told that no more input will follow.
  JxlDecoderCloseInput(decoder.get());
  return decoder;
}

// What the next event says when the decode cannot go on; empty when it can.
const char* StopReason(JxlDecoderStatus status) {
  // JXL_DEC_SUCCESS counts as a stop because the callers ask only while they still wait for a
  // header or a picture: a decoder that finishes before that had none to give.
  switch (status) {
    case JXL_DEC_ERROR:
      return "the file is damaged";
    case JXL_DEC_NEED_MORE_INPUT:
      return "the file is cut short";
    case JXL_DEC_SUCCESS:
      return "the file holds no picture";
    default:
      return nullptr;
  }
}

// Grey has no primaries, so only its white point and transfer curve are compared. An RGB encoding
// with the sRGB curve but wider primaries is not sRGB and keeps its ICC profile.
bool IsSrgb(const JxlColorEncoding& encoding) {
  return encoding.white_point == JXL_WHITE_POINT_D65 &&
         encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB &&
         (encoding.color_space == JXL_COLOR_SPACE_GRAY ||
          (encoding.color_space == JXL_COLOR_SPACE_RGB &&
           encoding.primaries == JXL_PRIMARIES_SRGB));
}

// Chooses the colour space the pixels are decoded to and answers its ICC
// profile; empty for sRGB, which a picture without a profile is taken as.
QByteArray ChooseOutputProfile(JxlDecoder* decoder, const JxlBasicInfo& info) {
  JxlColorEncoding original;
  const bool originalNamed =
      JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL,
                                         &original) == JXL_DEC_SUCCESS;
  // This must come before the queries below: the preference changes the colour space the pixels
  // come out in, which is what JXL_COLOR_PROFILE_TARGET_DATA reports. A file with one colour
  // channel asks for the grey form of sRGB.
  if (!info.uses_original_profile && !originalNamed) {
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, info.num_color_channels == 1 ? JXL_TRUE : JXL_FALSE);
    JxlDecoderSetPreferredColorProfile(decoder, &srgb);
  }
  JxlColorEncoding data;
  if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &data) ==
          JXL_DEC_SUCCESS &&
      IsSrgb(data)) {
    return {};
  }
  // The profile is fetched in two calls, first its size and then its bytes into a buffer of that
  // size. If either fails the picture goes without a profile.
  size_t size = 0;
  if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
      JXL_DEC_SUCCESS)
    return {};
  QByteArray profile(qsizetype(size), '\0');
  if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                     reinterpret_cast<uint8_t*>(profile.data()),
                                     size) != JXL_DEC_SUCCESS)
    return {};
  return profile;
}

}  // namespace

bool JxlImageHandler::canRead() const {
  return CanRead(device());
}

bool JxlImageHandler::CanRead(QIODevice* device) {
  if (device == nullptr) return false;
  // Peeking leaves the bytes on the device, so another handler can still test them and the later
  // read starts at the same place.
  const QByteArray head = device->peek(kJxlSniffBytes);
  const JxlSignature signature =
      JxlSignatureCheck(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
  return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

std::optional<ImageHeader> JxlImageHandler::ReadHeader() {
  JxlDecoderPtr decoder = DecoderOver(FileBytes(), JXL_DEC_BASIC_INFO);
  if (!decoder) return std::nullopt;
  const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
  JxlBasicInfo info;
  // Only the basic info was subscribed to, so any other status means that no header was found.
  if (status != JXL_DEC_BASIC_INFO ||
      JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) {
    qCWarning(lcImageFormats) << "JPEG XL header unreadable:"
                              << (StopReason(status) ? StopReason(status) : "unexpected event");
    return std::nullopt;
  }
  // Orientations 5 to 8 turn the picture on its side.
  const bool onItsSide = info.orientation >= JXL_ORIENT_TRANSPOSE;
  // The sides are unsigned 32-bit numbers and QSize holds ints. A side of 3,000,000,000 becomes
  // 2,147,483,647 rather than a negative number, and read() then refuses it as over the limit.
  const QSize stored(int(std::min<uint32_t>(info.xsize, INT_MAX)),
                     int(std::min<uint32_t>(info.ysize, INT_MAX)));
  return ImageHeader{onItsSide ? stored.transposed() : stored,
                     info.alpha_bits > 0 ? QImage::Format_RGBA8888 : QImage::Format_RGB888};
}

QImage JxlImageHandler::DecodeWhole() {
  JxlDecoderPtr decoder =
      DecoderOver(FileBytes(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE);
  const JxlThreadParallelRunnerPtr runner =
      JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
  // Straight alpha is asked for because ReadHeader promises Format_RGBA8888, whose colours are not
  // multiplied by alpha.
  if (!decoder || !runner ||
      JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS) {
    return {};
  }
  // Both values come from the header that read() has already cached and checked against the
  // allocation limit.
  const QSize size = option(Size).toSize();
  const QImage::Format format = option(ImageFormat).value<QImage::Format>();
  // Rows are padded to a multiple of 4 bytes, as QImage lays out its own. An RGB row 5 pixels wide
  // takes 15 bytes and is padded to 16; without this the rows would slant.
  const JxlPixelFormat pixels{format == QImage::Format_RGB888 ? 3u : 4u, JXL_TYPE_UINT8,
                              JXL_NATIVE_ENDIAN, 4};
  // Filled by the basic info event, which libjxl delivers before the colour encoding event that
  // reads it.
  JxlBasicInfo info;
  QByteArray profile;
  QImage image;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_BASIC_INFO) {
      if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) return {};
    } else if (status == JXL_DEC_COLOR_ENCODING) {
      profile = ChooseOutputProfile(decoder.get(), info);
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      // The image is sized from the header, so the decoder's own need is compared with it before
      // libjxl gets the pointer; a larger need would write past the pixels.
      size_t needed = 0;
      if (!allocateImage(size, format, &image) ||
          JxlDecoderImageOutBufferSize(decoder.get(), &pixels, &needed) != JXL_DEC_SUCCESS ||
          needed > size_t(image.sizeInBytes()) ||
          JxlDecoderSetImageOutBuffer(decoder.get(), &pixels, image.bits(),
                                      size_t(image.sizeInBytes())) != JXL_DEC_SUCCESS) {
        qCWarning(lcImageFormats) << "JPEG XL picture of" << size << "has no room to decode into";
        return {};
      }
    } else if (status == JXL_DEC_FULL_IMAGE) {
      // Leaving at the first full picture means later frames of an animation are not decoded.
      break;
    } else if (const char* reason = StopReason(status)) {
      qCWarning(lcImageFormats) << "JPEG XL decode failed:" << reason;
      return {};
    }
  }
  // An empty profile leaves the image without a colour space, which stands for sRGB here.
  if (!profile.isEmpty()) image.setColorSpace(QColorSpace::fromIccProfile(profile));
  return image;
}

}  // namespace tessivar::imageformats
