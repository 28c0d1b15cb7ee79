#pragma once

#include <filesystem>
#include <string_view>

namespace tessivar {

// What a request path names inside the served folder.
struct SiteFileLookup {
  enum class Outcome { Found, Refused, Missing };
  Outcome outcome = Outcome::Missing;
  std::filesystem::path file;  // set when found
};

// Looks up the (already percent-decoded) URL path `path` below `root`, which
// must be canonical. Refused: a ".." segment, a NUL byte, or a path that
// leaves the folder through a symbolic link. Missing: no regular file there.
SiteFileLookup FindSiteFile(const std::filesystem::path& root, std::string_view path);

}  // namespace tessivar
