/*
 * Builds a site file's disk path and its URL from one list of segments, so the two cannot drift
 * apart.
 */
#include "SitePath.h"

namespace tessivar {

std::filesystem::path SitePath::In(const std::filesystem::path& siteFolder) const {
  std::filesystem::path path = siteFolder;
  for (const std::string& segment : segments) path /= segment;
  return path;
}

std::string SitePath::Url(std::string_view baseUrl) const {
  std::string url(baseUrl);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    // Only separators stay plain: a slash inside a segment becomes %2F.
    if (i > 0) url += '/';
    url += PercentEncodeSegment(segments[i]);
  }
  return url;
}

std::string PercentEncodeSegment(std::string_view segment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : segment) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      encoded += c;
    } else {
      encoded += '%';
      // The high four bits give the first digit, the low four the second: byte 0xE4 becomes %E4.
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace tessivar
