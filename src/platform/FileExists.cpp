/*
 * Asks through the overload that takes an error code, so a failed lookup gives false instead of
 * throwing.
 */
#include "platform/FileExists.h"

#include <filesystem>
#include <system_error>

namespace platform {

bool FileExists(const std::string& path) {
  std::error_code unreadable;
  return std::filesystem::is_regular_file(path, unreadable);
}

}  // namespace platform
