/*
 * Formats a version number as text, in a three-part and a four-part form.
 */
#include "app/Version.h"

namespace tessivar {

std::string VersionText(const VersionNumber& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

std::string FileVersionText(const VersionNumber& version) {
  // The third part is a constant 0, and the patch number moves to fourth place.
  return std::to_string(version.major) + "." + std::to_string(version.minor) + ".0." +
         std::to_string(version.patch);
}

}  // namespace tessivar
