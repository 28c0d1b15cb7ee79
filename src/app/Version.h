#pragma once

#include <cstdint>
#include <string>

namespace tessivar {

// The program's version. It is set in one place, the build's project version
// (major.minor.patch); everything else is made from it.
struct VersionNumber {
  std::int32_t major;
  std::int32_t minor;
  std::int32_t patch;
};

extern const VersionNumber AppVersionNumber;
// The number the updates and the message server compare: major * 1000 +
// minor * 100 + patch, so 1010 for 1.0.10.
extern const std::int32_t AppVersion;

// "1.0.10".
std::string VersionText(const VersionNumber& version);
// The four-part form the About box shows: "1.0.0.10" for 1.0.10.
std::string FileVersionText(const VersionNumber& version);

}  // namespace tessivar
