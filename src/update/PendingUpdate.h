#pragma once

#include <optional>
#include <string>

namespace tessivar {

// A new program waiting in the application folder with the updater that puts
// it in place.
struct PendingUpdate {
  std::string updater;     // full path of the updater to run
  std::string newProgram;  // full path of the new program file
};

// The update to hand over to at this start: both files present (in any
// spelling) and both still signed by the update key `publicKeyBase64`, by the
// signatures recorded when they were installed, each for its own role (the
// updater as the updater, the program as the program) and the version it was
// installed as. A file put there any other way, or changed since, is never
// run. Nothing when there is no such update.
std::optional<PendingUpdate> FindPendingUpdate(const std::string& publicKeyBase64);

}  // namespace tessivar
