// Only the version's values live in this file. A program built for another
// version (the tests' next version of the program) links its own copy of this
// file ahead of the library, and the library's copy is then never taken.
#include "app/Version.h"

namespace tessivar {

const VersionNumber AppVersionNumber{TESSIVAR_VERSION_MAJOR, TESSIVAR_VERSION_MINOR,
                                     TESSIVAR_VERSION_PATCH};
const std::int32_t AppVersion =
    TESSIVAR_VERSION_MAJOR * 1000 + TESSIVAR_VERSION_MINOR * 100 + TESSIVAR_VERSION_PATCH;

}  // namespace tessivar
