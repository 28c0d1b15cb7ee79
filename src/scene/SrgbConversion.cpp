#include "scene/SrgbConversion.h"

#include <QColorSpace>
#include <QSysInfo>

#include <lcms2.h>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>

#include "scene/EmbeddedIccProfile.h"

namespace tessivar {

namespace {

// Pictures of a few cameras and editors at a time: a handful of profiles.
constexpr std::size_t kTransformsHeld = 8;

// A transform from a profile to sRGB, for pixels of one layout; null when
// the pixels are to stay as they are (an sRGB profile, or one that cannot be
// used).
using SharedTransform = std::shared_ptr<void>;

struct ProfileDeleter {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileDeleter>;

bool ConvertibleFrom(cmsHPROFILE profile) {
  if (cmsGetColorSpace(profile) != cmsSigRgbData) return false;
  const cmsProfileClassSignature kind = cmsGetDeviceClass(profile);
  return kind == cmsSigInputClass || kind == cmsSigDisplayClass || kind == cmsSigOutputClass ||
         kind == cmsSigColorSpaceClass;
}

SharedTransform BuildTransform(const QByteArray& profile, cmsUInt32Number pixelType) {
  if (QColorSpace::fromIccProfile(profile) == QColorSpace(QColorSpace::SRgb)) return nullptr;
  const Profile source(
      cmsOpenProfileFromMem(profile.constData(), static_cast<cmsUInt32Number>(profile.size())));
  if (!source || !ConvertibleFrom(source.get())) return nullptr;
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!srgb) return nullptr;
  // Perceptual, as LittleCMS's own tools convert unless told otherwise; a
  // profile without a perceptual table falls back to its default one. No
  // cache of the last pixel: the transform is shared between threads.
  cmsHTRANSFORM transform =
      cmsCreateTransform(source.get(), pixelType, srgb.get(), pixelType, INTENT_PERCEPTUAL,
                         cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
  if (transform == nullptr) return nullptr;
  return SharedTransform(transform, cmsDeleteTransform);
}

// The transforms built last, newest first, over every thread.
class TransformCache {
 public:
  SharedTransform For(const QByteArray& profile, cmsUInt32Number pixelType) {
    {
      const std::lock_guard lock(mutex_);
      const auto held = Find(profile, pixelType);
      if (held != entries_.end()) {
        entries_.splice(entries_.begin(), entries_, held);
        return held->transform;
      }
    }
    // Built outside the lock: a profile's tables may take a while, and
    // another thread's picture need not wait for them.
    SharedTransform built = BuildTransform(profile, pixelType);
    const std::lock_guard lock(mutex_);
    if (Find(profile, pixelType) == entries_.end()) {
      entries_.push_front({profile, pixelType, built});
      if (entries_.size() > kTransformsHeld) entries_.pop_back();
    }
    return built;
  }

 private:
  struct Entry {
    QByteArray profile;
    cmsUInt32Number pixelType;
    SharedTransform transform;
  };

  std::list<Entry>::iterator Find(const QByteArray& profile, cmsUInt32Number pixelType) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
      return entry.pixelType == pixelType && entry.profile == profile;
    });
  }

  std::mutex mutex_;
  std::list<Entry> entries_;
};

TransformCache& Transforms() {
  static TransformCache cache;
  return cache;
}

// The layout a picture is converted in, and that of its pixels there.
struct WorkingLayout {
  QImage::Format format;
  cmsUInt32Number pixelType;
};

WorkingLayout WorkingLayoutFor(const QImage& image) {
  // 0xAARRGGBB in a 32-bit word of the machine's byte order.
  constexpr cmsUInt32Number kWordPixels =
      QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TYPE_BGRA_8 : TYPE_ARGB_8;
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
      return {image.format(), kWordPixels};
    case QImage::Format_ARGB32_Premultiplied:
      return {QImage::Format_ARGB32, kWordPixels};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
      return {image.format(), TYPE_RGBA_8};
    case QImage::Format_RGBA8888_Premultiplied:
      return {QImage::Format_RGBA8888, TYPE_RGBA_8};
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
      return {image.format(), TYPE_RGBA_16};
    case QImage::Format_RGBA64_Premultiplied:
      return {QImage::Format_RGBA64, TYPE_RGBA_16};
    default:
      break;
  }
  // Any other (palettes, greys, packed or floating-point pixels) is
  // converted in the nearest of those, keeping what precision it has.
  const bool alpha = image.hasAlphaChannel();
  if (image.pixelFormat().redSize() > 8 || image.pixelFormat().greenSize() > 8)
    return {alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64, TYPE_RGBA_16};
  return {alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, kWordPixels};
}

// Whether the converted picture goes back to its premultiplied format, as
// drawn fastest. A 64-bit one stays as it is converted: Qt 6.4 premultiplies
// the alpha of such a picture along with its colours.
bool BackToPremultiplied(QImage::Format format) {
  return format == QImage::Format_ARGB32_Premultiplied ||
         format == QImage::Format_RGBA8888_Premultiplied;
}

}  // namespace

void ConvertToSrgb(QImage& image, const QByteArray& profile) {
  if (profile.isEmpty() || image.isNull()) return;
  const QImage::Format decoded = image.format();
  const WorkingLayout layout = WorkingLayoutFor(image);
  if (const SharedTransform transform = Transforms().For(profile, layout.pixelType)) {
    image = std::move(image).convertToFormat(layout.format);
    uchar* const pixels = image.bits();
    cmsDoTransformLineStride(transform.get(), pixels, pixels,
                             static_cast<cmsUInt32Number>(image.width()),
                             static_cast<cmsUInt32Number>(image.height()),
                             static_cast<cmsUInt32Number>(image.bytesPerLine()),
                             static_cast<cmsUInt32Number>(image.bytesPerLine()), 0, 0);
    if (BackToPremultiplied(decoded)) image = std::move(image).convertToFormat(decoded);
  }
  image.setColorSpace(QColorSpace(QColorSpace::SRgb));
}

void ConvertDecodedToSrgb(QImage& picture, QByteArrayView file) {
  if (picture.isNull()) return;
  ConvertToSrgb(picture, EmbeddedIccProfile(picture, file));
}

}  // namespace tessivar
