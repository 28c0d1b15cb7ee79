/*
 * Recognises https URLs and steps away from them.
 */
#include "app/UrlScheme.h"

#include <algorithm>
#include <cctype>

namespace tessivar {

bool IsHttpsUrl(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  const std::string_view prefix = url.substr(0, kScheme.size());
  // Lengths must match as well, so a URL shorter than the scheme fails. Only the URL's side needs
  // lower-casing.
  return std::ranges::equal(prefix, kScheme, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

bool LeavesHttps(std::string_view from, std::string_view to) {
  return IsHttpsUrl(from) && !to.empty() && !IsHttpsUrl(to);
}

}  // namespace tessivar
