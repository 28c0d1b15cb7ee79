#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/CatalogueBounds.h"
#include "catalogue/ColumnTexts.h"
#include "catalogue/TSDatabase.h"

struct sqlite3_stmt;

namespace tessivar {

// Runs one statement on a TSDatabase, stands on one row at a time and hands
// out the row's values by column name. Texts go in and come out in the
// program's narrow code page; the database side is Unicode. Failures are
// reported by return values only.
//
// A statement yields at most `maxRows` rows: a catalogue may hold any number,
// and a grid or a task built from millions of them would hold the window or a
// worker for good. The rows past the bound are never stepped to.
//
// The recordset does not own its database: delete (or Close) recordsets
// before the database they run on.
class TSRecordset {
 public:
  explicit TSRecordset(TSDatabase* database, std::int32_t maxRows = kMaxQueryRows);
  ~TSRecordset() = default;
  TSRecordset(const TSRecordset&) = delete;
  TSRecordset& operator=(const TSRecordset&) = delete;

  // Prepares the statement, counts its rows (up to the bound) into
  // RecordCount and stands on its first row. A statement that changes data
  // runs twice: once to count, once more up to its first row. False when there
  // is no database or the text does not prepare.
  bool Query(std::string_view sql);
  // Steps to the next row; true only when there is one within the bound. Once
  // past the last row it stays there, and every field reads as NULL.
  bool Next();
  // Position of the column among the statement's columns, matched without
  // regard to ASCII case; -1 when there is none.
  int32_t FieldIndex(std::string_view name) const;
  // "" without a statement or such a column; NULL also reads as "".
  std::string FieldAsString(std::string_view name) const;
  // -1 without a statement or such a column; NULL reads as 0.
  int32_t FieldAsInteger(std::string_view name) const;
  // Releases the statement; RecordCount keeps its value.
  void Close();

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };

  // Counts the rows of the held statement, the first statement of the text
  // given to Query, and leaves it standing on its first row.
  std::int32_t CountRows(std::u16string_view statement);
  // The rows of the held query, which stands on its first row, counted by a
  // second statement; nullopt when that one does not count them.
  std::optional<std::int32_t> CountInTheSameRead(std::u16string_view statement) const;
  // One step of the held statement; true when it stands on a row.
  bool Step();

  std::unique_ptr<sqlite3_stmt, Finalizer> FStmt;
  TSDatabase* const FDatabase;
  const std::int32_t FMaxRows;
  std::vector<std::string> FFieldNames;
  // The held statement has answered its last row, failed or reached the bound.
  bool FPastEnd = false;
  // Rows stepped to since the statement last started.
  std::int32_t FRowsStepped = 0;
  // Reading a text keeps its conversion for the rows after.
  mutable ColumnTexts FTexts;

 public:
  // Rows found by the last Query; callers read it directly.
  int32_t RecordCount = 0;
};

}  // namespace tessivar
