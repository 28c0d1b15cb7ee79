#pragma once

#include <string>

namespace platform {

// True when `path` names a regular file (links followed). A name that cannot
// be examined (an unreadable folder on the way) counts as missing.
bool FileExists(const std::string& path);

}  // namespace platform
