#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessivar {

// Catalogues for the tests and the benchmarks, written with SQLite directly:
// the wrapper under test is not involved.
namespace fixture {

struct DatabaseCloser {
  void operator()(sqlite3* db) const;
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const;
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Opens the database file at `path`, creating it; throws std::runtime_error
// when it cannot.
Database OpenDatabase(const std::string& path);
// Prepares one statement; throws std::runtime_error when it cannot.
Statement Prepare(sqlite3* db, std::string_view sql);

// The picture table with the columns the program relies on.
inline constexpr std::string_view kCatalogueSchema =
    "create table pic_new (ID integer, T1 text, T2 text, T3 text, durl text, URLT text, KT text, "
    "LCLT text);";

// One row of the picture table; a column left empty is NULL.
struct CatalogueRow {
  std::optional<std::int64_t> id = {};
  std::optional<std::string> t1 = {};
  std::optional<std::string> t2 = {};
  std::optional<std::string> t3 = {};
  std::optional<std::string> durl = {};
  std::optional<std::string> urlt = {};
  std::optional<std::string> kt = {};
  std::optional<std::string> lclt = {};
};

// Creates a catalogue file with the picture table and adds rows to it in one
// transaction, committed by Commit (or when the writer goes). Throws
// std::runtime_error when a statement fails.
class CatalogueWriter {
 public:
  explicit CatalogueWriter(const std::string& path);
  ~CatalogueWriter();
  CatalogueWriter(const CatalogueWriter&) = delete;
  CatalogueWriter& operator=(const CatalogueWriter&) = delete;

  void Add(const CatalogueRow& row);
  void Commit();

 private:
  std::string path_;
  Database db_;
  Statement insert_;
};

// A catalogue file at `path` whose picture table holds `rows`, in this order.
void WriteCatalogue(const std::string& path, const std::vector<CatalogueRow>& rows);

// Runs UTF-8 `sql` (one or more statements) on the database file at `path`,
// creating it. Throws std::runtime_error, naming the statement, when one fails.
void RunSql(const std::string& path, std::string_view sql);

// The first column of the first row of UTF-8 `sql`, as UTF-8 text; "<no row>"
// when there is none and "<null>" for NULL.
std::string QueryText(const std::string& path, std::string_view sql);

// True while another connection holds the write lock of the database at
// `path`: it is writing, or waiting with it for readers to finish.
bool WriteLockTaken(const std::string& path);

}  // namespace fixture

}  // namespace tessivar
