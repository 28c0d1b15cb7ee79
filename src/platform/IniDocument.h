#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// The blanks the reader removes around section names, keys and values, and
// the text without them at either end.
bool IsIniBlank(char c);
std::string_view TrimIniBlanks(std::string_view text);

// The text of an INI file with an index of its sections and keys. Names match
// without regard to ASCII case; the first section of a name and the first key
// of a name within it are the ones that count, as the system's reader does.
// Only "[section]" lines and "key=value" lines inside a section mean
// anything; every other line is kept as it is and otherwise ignored.
class IniDocument {
 public:
  explicit IniDocument(std::string text = {});

  const std::string& Text() const { return text_; }

  // The value with surrounding blanks removed (and one pair of matching
  // quotes around it); nothing when the section or key is missing.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

  // The text with `key` set to `value`: the key's line replaced in place, or
  // the key added at the end of its section, or the section added at the end
  // of the file. Every other byte stays as it was; new lines take the file's
  // line ending. A value that Value would change (blanks around it, or a pair
  // of quotes of its own) is written between double quotes, so that it reads
  // back as it was given; a value with a line break cannot be kept whole.
  std::string TextWithValue(std::string_view section, std::string_view key,
                            std::string_view value) const;

 private:
  struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;  // before the line ending
    std::size_t end = 0;         // after the line ending
  };
  struct Entry {
    Line line;
    std::string value;
  };
  struct Section {
    Line lastFilledLine;  // the header or the last non-blank line under it
    std::unordered_map<std::string, Entry> keys;
  };

  std::string LineEnding() const;

  std::string text_;
  std::unordered_map<std::string, Section> sections_;
};

}  // namespace platform
