#pragma once

#include <cerrno>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ErrnoText.h"

namespace tessivar {

// The failure of a system call, described by `parts` joined and the reason
// errno gives. errno is read before anything else: building the text could
// change it.
template <typename... Parts>
std::runtime_error SystemError(const Parts&... parts) {
  const int error = errno;
  std::string text;
  (text.append(std::string_view(parts)), ...);
  return std::runtime_error(text + ": " + platform::ErrnoText(error));
}

}  // namespace tessivar
