#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

// What identifies one version of a served file, as a static web server gives
// it: an ETag from the file's size and modification time, and its
// modification time as an HTTP date.
struct FileStamp {
  std::string etag;
  std::string lastModified;
  std::time_t modified = 0;
};

// The stamp of `file` as it is now; none when it cannot be read.
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

// True when a request with these header values (either may be empty) already
// holds the version `stamp` describes, so 304 is the answer. If-None-Match
// decides when present; else If-Modified-Since not older than the file.
bool HoldsCurrentVersion(const FileStamp& stamp, std::string_view ifNoneMatch,
                         std::string_view ifModifiedSince);

}  // namespace tessivar
