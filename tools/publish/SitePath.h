#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// A file of the site named by its path segments below the site folder. The
// same segments give its place on disk and its URL.
struct SitePath {
  std::vector<std::string> segments;

  std::filesystem::path In(const std::filesystem::path& siteFolder) const;
  // `baseUrl` (ending with "/") followed by the segments, each percent-encoded
  // as UTF-8, so a Chinese name becomes a URL of plain ASCII that survives any
  // code page.
  std::string Url(std::string_view baseUrl) const;
};

// Every byte but the unreserved characters (letters, digits, "-._~") as %XX.
std::string PercentEncodeSegment(std::string_view segment);

}  // namespace tessivar
