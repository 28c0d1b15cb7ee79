#pragma once

#include <QLoggingCategory>

namespace tessivar::imageformats {

// Why a picture of these formats was refused or did not decode.
Q_DECLARE_LOGGING_CATEGORY(lcImageFormats)

}  // namespace tessivar::imageformats
