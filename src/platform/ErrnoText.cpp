#include "platform/ErrnoText.h"

#include <cstring>

namespace platform {

std::string ErrnoText(int error) {
  char buffer[256];
  // The GNU strerror_r answers either its own text or the buffer it wrote.
  return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace platform
