#include "catalogue/TSRecordset.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"

namespace tessivar {

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

void TSRecordset::Finalizer::operator()(sqlite3_stmt* stmt) const {
  // The result repeats the last step's error, which the caller has already seen.
  sqlite3_finalize(stmt);
}

TSRecordset::TSRecordset(TSDatabase* database, std::int32_t maxRows)
    : FDatabase(database), FMaxRows(maxRows) {}

bool TSRecordset::Query(std::string_view sql) {
  FFieldNames.clear();
  RecordCount = 0;
  FRowsStepped = 0;
  // A statement still held from an earlier Query is released here rather than
  // leaked: it could never be reached again.
  FStmt.reset();
  if (FDatabase == nullptr || !FDatabase->FDb) return false;

  const std::u16string text = platform::CodePage::Ansi().ToUtf16(sql);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare16(FDatabase->FDb.get(), text.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    return false;
  // A text of only blanks or comments prepares to no statement at all.
  if (stmt == nullptr) return false;
  FStmt.reset(stmt);

  const int columns = sqlite3_column_count(stmt);
  FFieldNames.reserve(columns);
  for (int i = 0; i < columns; ++i) FFieldNames.emplace_back(sqlite3_column_name(stmt, i));

  // The row count costs one full pass before the first row can be read.
  while (Step()) ++RecordCount;
  if (RecordCount == FMaxRows)
    platform::LogWarning(platform::kCatalogueLog, "a statement stopped at its bound of " +
                                                      std::to_string(FMaxRows) + " rows");
  sqlite3_reset(stmt);
  FRowsStepped = 0;
  Step();
  return true;
}

bool TSRecordset::Next() {
  return FStmt && !FPastEnd && Step();
}

bool TSRecordset::Step() {
  // SQLite starts a finished statement over when it is stepped again (an
  // update would run once more), so the end is remembered until the reset.
  FPastEnd = FRowsStepped >= FMaxRows || sqlite3_step(FStmt.get()) != SQLITE_ROW;
  if (!FPastEnd) ++FRowsStepped;
  return !FPastEnd;
}

int32_t TSRecordset::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < FFieldNames.size(); ++i)
    if (EqualsIgnoringAsciiCase(FFieldNames[i], name)) return static_cast<int32_t>(i);
  return -1;
}

std::string TSRecordset::FieldAsString(std::string_view name) const {
  if (!FStmt) return {};
  const int32_t index = FieldIndex(name);
  if (index == -1 || FPastEnd) return {};
  const void* text = sqlite3_column_text16(FStmt.get(), index);
  if (text == nullptr) return {};
  return platform::CodePage::Ansi().FromUtf16(static_cast<const char16_t*>(text));
}

int32_t TSRecordset::FieldAsInteger(std::string_view name) const {
  if (!FStmt) return -1;
  const int32_t index = FieldIndex(name);
  if (index == -1) return -1;
  // A statement held at the bound still stands on a row that is not its to give.
  if (FPastEnd) return 0;
  return sqlite3_column_int(FStmt.get(), index);
}

void TSRecordset::Close() {
  if (FDatabase == nullptr || !FStmt) return;
  FFieldNames.clear();
  FStmt.reset();
}

}  // namespace tessivar
