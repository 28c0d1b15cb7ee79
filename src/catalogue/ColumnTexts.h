#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace tessivar {

// Reads the text values of a statement's columns in the program's narrow code
// page, as SQLite's UTF-16 form of each value converts to it (NULL gives "").
// A catalogue's texts are mostly ASCII, which the code page holds as it is;
// a column's other values repeat from row to row (a block's or a category's
// name), so each is converted once and kept, up to a bound on what is kept.
class ColumnTexts {
 public:
  // Starts over for `stmt`, just prepared: nothing kept, the file's text
  // encoding read.
  void Start(sqlite3_stmt* stmt);
  // The text of `column` in the row `stmt` stands on.
  std::string Read(sqlite3_stmt* stmt, int column);
  // Lets go of what was kept.
  void Clear();

 private:
  struct TextHash {
    // The standard library's name: lookups by string_view make no copy.
    using is_transparent = void;  // NOLINT(readability-identifier-naming)
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // A column's converted values, by their UTF-8 form.
  using Conversions = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

  // The converted form of the UTF-8 value `utf8` of `column`, which is not ASCII.
  std::string Converted(sqlite3_stmt* stmt, int column, std::string_view utf8);

  // The file keeps its texts in UTF-8 (SQLite's default; a file may as well
  // keep UTF-16) and the code page holds ASCII as it is: an ASCII value is
  // read as it is stored.
  bool readsStoredAscii_ = false;
  std::vector<Conversions> conversions_;
  std::size_t keptBytes_ = 0;
};

}  // namespace tessivar
