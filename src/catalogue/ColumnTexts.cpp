#include "catalogue/ColumnTexts.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/CodePage.h"

namespace tessivar {

namespace {

// How much of the converted values a recordset keeps, keys included: enough
// for every distinct name of a large catalogue, bounded whatever it holds.
constexpr std::size_t kMaxKeptBytes = std::size_t{1} << 20;

template <typename Char>
bool IsAscii(std::basic_string_view<Char> text) {
  return std::ranges::all_of(text, [](Char c) { return static_cast<unsigned>(c) < 0x80; });
}

// Whether the file holds its texts in UTF-8; false when that cannot be read.
bool KeepsUtf8Texts(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  bool utf8 = false;
  if (sqlite3_prepare_v2(db, "pragma encoding", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(stmt, 0);
    utf8 = name != nullptr && std::string_view(reinterpret_cast<const char*>(name)) == "UTF-8";
  }
  sqlite3_finalize(stmt);
  return utf8;
}

// SQLite's UTF-16 form of the value, up to its first NUL, in the code page.
std::string ConvertedUtf16Form(sqlite3_stmt* stmt, int column) {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, column));
  if (text == nullptr) return {};
  const std::u16string_view wide(text);
  if (IsAscii(wide) && platform::CodePage::Ansi().KeepsAscii())
    return std::string(wide.begin(), wide.end());
  return platform::CodePage::Ansi().FromUtf16(wide);
}

}  // namespace

void ColumnTexts::Start(sqlite3_stmt* stmt) {
  // Of what is stored, only an ASCII value is read as it is: SQLite's own
  // UTF-16 form of other bytes (of a blob, or text that is not UTF-8) is the
  // one the code page converts.
  const int columns = sqlite3_column_count(stmt);
  readsStoredAscii_ = columns > 0 && platform::CodePage::Ansi().KeepsAscii() &&
                      KeepsUtf8Texts(sqlite3_db_handle(stmt));
  conversions_.assign(static_cast<std::size_t>(columns), {});
  keptBytes_ = 0;
}

std::string ColumnTexts::Read(sqlite3_stmt* stmt, int column) {
  if (!readsStoredAscii_) return ConvertedUtf16Form(stmt, column);
  const unsigned char* stored = sqlite3_column_text(stmt, column);
  if (stored == nullptr) return {};
  // Up to the first NUL, as the UTF-16 form is read.
  const std::string_view utf8(reinterpret_cast<const char*>(stored));
  if (IsAscii(utf8)) return std::string(utf8);
  return Converted(stmt, column, utf8);
}

void ColumnTexts::Clear() {
  conversions_ = {};
  keptBytes_ = 0;
}

std::string ColumnTexts::Converted(sqlite3_stmt* stmt, int column, std::string_view utf8) {
  Conversions& conversions = conversions_[static_cast<std::size_t>(column)];
  if (const auto kept = conversions.find(utf8); kept != conversions.end()) return kept->second;
  if (keptBytes_ + utf8.size() > kMaxKeptBytes) return ConvertedUtf16Form(stmt, column);
  // The key is copied first: asking for the UTF-16 form may move the value.
  std::string key(utf8);
  std::string narrow = ConvertedUtf16Form(stmt, column);
  keptBytes_ += key.size() + narrow.size();
  conversions.emplace(std::move(key), narrow);
  return narrow;
}

}  // namespace tessivar
