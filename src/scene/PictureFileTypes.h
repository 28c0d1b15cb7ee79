#pragma once

#include <QString>

namespace tessivar {

// Whether the name of `path` ends in a suffix the image readers read
// (compared without case): what the strip takes and what a local folder,
// a drop or the command line offers it.
bool HasPictureSuffix(const QString& path);

}  // namespace tessivar
