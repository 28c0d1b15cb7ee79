#pragma once

#include <string>
#include <string_view>

namespace platform {

struct WholeFileRead {
  enum class Outcome { Read, Missing, Failed };
  Outcome outcome = Outcome::Missing;
  std::string contents;  // empty unless read
};

// Reads a whole file. Missing is a file (or one of its folders) that does not
// exist; Failed is one that exists but cannot be read (a folder, no permission).
WholeFileRead ReadWholeFile(const std::string& path);

// Writes `contents` to a new file beside `path` and renames it over `path`, so a
// reader sees the old file or the new one and never a part of either. The new
// file keeps the permissions of the one it replaces. False when any step
// failed; the old file is then untouched and no temporary file is left.
bool ReplaceWholeFile(const std::string& path, std::string_view contents);

}  // namespace platform
