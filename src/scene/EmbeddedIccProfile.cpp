/*
 * For a PNG the picture's own colour space is not consulted, even when PngIccProfile answers
 * empty.
 */
#include "scene/EmbeddedIccProfile.h"

#include <QColorSpace>

#include "scene/PngChunks.h"
#include "scene/PngIccProfile.h"

namespace tessivar {

QByteArray EmbeddedIccProfile(const QImage& picture, QByteArrayView file) {
  if (IsPng(file)) return PngIccProfile(file);
  return picture.colorSpace().iccProfile();
}

}  // namespace tessivar
