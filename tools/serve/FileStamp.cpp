/*
 * Turns a file's size and modification time into the ETag and Last-Modified of a response, and
 * decides from a request's conditional headers whether the client's copy is still current. One
 * format string both writes and reads the dates, so a client that sends Last-Modified back
 * unchanged matches to the second.
 */
#include "FileStamp.h"

#include <sys/stat.h>

#include <cstdio>

namespace tessivar {

namespace {

constexpr const char* kHttpDate = "%a, %d %b %Y %H:%M:%S GMT";

std::string HttpDate(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, kHttpDate, &utc);
  return std::string(text, length);
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
  const std::string copy(text);
  std::tm utc{};
  const char* end = strptime(copy.c_str(), kHttpDate, &utc);
  if (!end || *end != '\0') return std::nullopt;
  // Reads the fields as UTC; mktime would shift them by the local time zone.
  return timegm(&utc);
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A weak tag names the same version for a GET.
std::string_view StrongPart(std::string_view tag) {
  return tag.starts_with("W/") ? tag.substr(2) : tag;
}

bool AnyTagMatches(std::string_view tags, std::string_view etag) {
  while (!tags.empty()) {
    const std::size_t comma = tags.find(',');
    const std::string_view tag = Trimmed(tags.substr(0, comma));
    if (tag == "*" || StrongPart(tag) == StrongPart(etag)) return true;
    tags = comma == std::string_view::npos ? std::string_view() : tags.substr(comma + 1);
  }
  return false;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  char etag[80];
  // The time counts in nanoseconds, so two writes of equal size within one second can still get
  // different tags. Both numbers are hex: 4096 bytes modified at 1 s gives "1000-3b9aca00", quotes
  // included.
  std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(status.st_size),
                static_cast<unsigned long long>(status.st_mtim.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(status.st_mtim.tv_nsec));
  return FileStamp{etag, HttpDate(status.st_mtim.tv_sec), status.st_mtim.tv_sec};
}

bool HoldsCurrentVersion(const FileStamp& stamp, std::string_view ifNoneMatch,
                         std::string_view ifModifiedSince) {
  // A tag list settles the matter alone, even when no tag matches and the date would, because the
  // date has whole seconds only.
  if (!Trimmed(ifNoneMatch).empty()) return AnyTagMatches(ifNoneMatch, stamp.etag);
  const std::optional<std::time_t> since = ParseHttpDate(Trimmed(ifModifiedSince));
  return since && stamp.modified <= *since;
}

}  // namespace tessivar
