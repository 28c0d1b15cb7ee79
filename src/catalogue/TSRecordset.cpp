#include "catalogue/TSRecordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>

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
  FTexts.Clear();
  RecordCount = 0;
  FRowsStepped = 0;
  // A statement still held from an earlier Query is released here rather than
  // leaked: it could never be reached again.
  FStmt.reset();
  if (FDatabase == nullptr || !FDatabase->FDb) return false;

  const std::u16string text = platform::CodePage::Ansi().ToUtf16(sql);
  sqlite3_stmt* stmt = nullptr;
  const void* tail = nullptr;
  if (sqlite3_prepare16(FDatabase->FDb.get(), text.c_str(), -1, &stmt, &tail) != SQLITE_OK)
    return false;
  // A text of only blanks or comments prepares to no statement at all.
  if (stmt == nullptr) return false;
  FStmt.reset(stmt);

  const int columns = sqlite3_column_count(stmt);
  FFieldNames.reserve(columns);
  for (int i = 0; i < columns; ++i) FFieldNames.emplace_back(sqlite3_column_name(stmt, i));
  FTexts.Start(stmt);

  // Only the first statement of the text runs; the rest is never looked at.
  const std::u16string_view statement(text.c_str(),
                                      static_cast<const char16_t*>(tail) - text.c_str());
  RecordCount = CountRows(statement);
  if (RecordCount == FMaxRows)
    platform::LogWarning(platform::kCatalogueLog, "a statement stopped at its bound of " +
                                                      std::to_string(FMaxRows) + " rows");
  return true;
}

std::int32_t TSRecordset::CountRows(std::u16string_view statement) {
  sqlite3_stmt* stmt = FStmt.get();
  // A query changes nothing, so reading it once gives what reading it twice would.
  if (sqlite3_stmt_readonly(stmt) != 0 && sqlite3_column_count(stmt) > 0) {
    if (!Step()) return 0;
    // A sorted query has read and sorted every row before it answers the
    // first: stepping through them to count and then running it again would
    // sort them twice.
    if (sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 0) > 0) {
      if (const std::optional<std::int32_t> counted = CountInTheSameRead(statement))
        return *counted;
    }
  }
  // The count costs one full pass before the first row can be read; a
  // statement that changes data therefore runs twice.
  while (Step()) {
  }
  const std::int32_t rows = FRowsStepped;
  sqlite3_reset(stmt);
  FRowsStepped = 0;
  Step();
  return rows;
}

std::optional<std::int32_t> TSRecordset::CountInTheSameRead(std::u16string_view statement) const {
  if (statement.ends_with(u';')) statement.remove_suffix(1);
  // Joined with one constant row, the query's ORDER BY changes nothing and
  // SQLite leaves it out: the count is a plain scan. The held statement still
  // stands on its first row, so this one reads the same snapshot of the file.
  // The line break ends a comment the statement may end with.
  const std::string bound = std::to_string(FMaxRows);
  const std::u16string count = u"select count(*) from (select 1 from (" +
                               std::u16string(statement) + u"\n) cross join (select 1) limit " +
                               std::u16string(bound.begin(), bound.end()) + u")";
  sqlite3_stmt* raw = nullptr;
  const int prepared =
      sqlite3_prepare16_v2(sqlite3_db_handle(FStmt.get()), count.c_str(), -1, &raw, nullptr);
  const std::unique_ptr<sqlite3_stmt, Finalizer> counter(raw);
  if (prepared != SQLITE_OK || !counter || sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int(raw, 0);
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
  return FTexts.Read(FStmt.get(), index);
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
  FTexts.Clear();
  FStmt.reset();
}

}  // namespace tessivar
