/*
 * Defines the logging category that the picture handlers send their warnings to.
 */
#include "imageformats/ImageFormatsLog.h"

namespace tessivar::imageformats {

Q_LOGGING_CATEGORY(lcImageFormats, "tessivar.imageformats")

}  // namespace tessivar::imageformats
