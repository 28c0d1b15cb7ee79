#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Raised when the file cannot be written; the message is "Unable to write to <path>".
class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(const std::string& path);
};

// An INI file with private-profile semantics: section and key names match
// without regard to ASCII case; a missing file, section or key gives the
// default; a key present with an empty value gives ""; integers are decimal or
// "0x" hex, and a value that is not a number gives the default; text values are
// cut to 2047 characters. CRLF and LF files read alike; lines that are not
// "key=value" are ignored. Each write goes to disk at once: it keeps every
// other line of the file and replaces the file atomically.
class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& FileName() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

  // Throws IniWriteError when the file cannot be written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);

 private:
  std::string path_;
};

}  // namespace platform
