/*
 * Takes the file name from a URL; text without a slash comes back whole.
 */
#include "app/Environment.h"

namespace tessivar {

std::string UrlFileName(const std::string& url) {
  const auto lastSlash = url.rfind('/');
  return lastSlash == std::string::npos ? url : url.substr(lastSlash + 1);
}

}  // namespace tessivar
