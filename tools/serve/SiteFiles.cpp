/*
 * Maps a request path to a regular file in two stages: the text is checked and joined to the root
 * segment by segment, then symbolic links are resolved and the result is compared with the root
 * again.
 */
#include "SiteFiles.h"

#include <algorithm>

namespace tessivar {

namespace fs = std::filesystem;

namespace {

bool IsWithin(const fs::path& file, const fs::path& root) {
  // Compares whole path components, not text: /srv/site2/a.png is outside /srv/site although its
  // text begins the same.
  const auto [mismatch, ignored] =
      std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return mismatch == root.end();
}

}  // namespace

SiteFileLookup FindSiteFile(const fs::path& root, std::string_view path) {
  using Outcome = SiteFileLookup::Outcome;
  if (path.find('\0') != std::string_view::npos) return {Outcome::Refused, {}};
  fs::path candidate = root;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment == "..") return {Outcome::Refused, {}};
    if (segment.empty() || segment == ".") continue;
    candidate /= std::string(segment);
  }
  std::error_code error;
  const fs::path resolved = fs::canonical(candidate, error);
  if (error) return {Outcome::Missing, {}};
  if (!IsWithin(resolved, root)) return {Outcome::Refused, {}};
  if (!fs::is_regular_file(resolved, error)) return {Outcome::Missing, {}};
  return {Outcome::Found, resolved};
}

}  // namespace tessivar
