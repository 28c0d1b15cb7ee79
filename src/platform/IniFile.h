#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/IniDocument.h"

namespace platform {

// Raised when the file cannot be written; the message is "Unable to write to <path>".
class IniWriteError : public std::runtime_error {
 public:
  explicit IniWriteError(const std::string& path);
};

// An INI file with private-profile semantics: section and key names match
// without regard to ASCII case; a missing file, section or key gives the
// default; a key present with an empty value gives ""; values lose surrounding
// blanks (and one pair of matching quotes). Integers are decimal or "0x" hex
// with an optional sign; a value that is not wholly such a number ("12abc",
// "abc", ""), or whose number does not fit, gives the default. Text
// values are cut to 2047 characters. CRLF and LF files read alike; lines that
// are not "[section]" or "key=value" are ignored.
//
// The file is read once, at the first read of this object, and the object
// keeps its copy true after its own writes; changes that others make later
// are seen by a new object. Each write re-reads the file, changes only the
// key's line (or adds the key or section), and replaces the file atomically;
// writes of different objects in this process are serialised so none is lost.
// A value on one line reads back as written: one that reading would trim or
// unquote is stored between double quotes. One object is used by one thread
// at a time.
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
  const IniDocument& Document() const;

  std::string path_;
  mutable std::optional<IniDocument> document_;
};

}  // namespace platform
