/*
 * Builds a fresh SQLite catalogue: the old file goes, the table is created, and the rows go in
 * through one prepared statement inside one transaction. CatalogueFile owns the connection and
 * turns a failing SQLite step into a PublishError that names the file. Statements made by Prepare
 * belong to the caller and must be gone before the CatalogueFile is.
 */
#include "CatalogueWriter.h"

#include <sqlite3.h>

#include <memory>

#include "PublishError.h"
#include "catalogue/CatalogueStatements.h"

namespace tessivar {

namespace {

// sqlite3_close refuses to close a connection that still has unfinalized statements, so each
// Statement has to be destroyed before the Database.
struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

class CatalogueFile {
 public:
  explicit CatalogueFile(const std::filesystem::path& file) : file_(file) {
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands out a connection even when opening fails. Owning it before the check
    // lets Fail read its error text and still gets it closed.
    db_.reset(db);
    if (opened != SQLITE_OK) Fail("cannot create");
  }

  void Execute(const std::string& sql) {
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail("cannot write");
  }

  Statement Prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    // On failure SQLite leaves the statement null, so nothing is lost when Fail throws.
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
      Fail("cannot write");
    return Statement(statement);
  }

  void Insert(sqlite3_stmt* insert, const CatalogueRow& row) {
    // A statement that has been stepped must be reset before it takes new values. For the first
    // row this changes nothing.
    sqlite3_reset(insert);
    // Parameters count from 1 and follow the column order of the insert in WriteCatalogue: ID, T1,
    // T2, DURL, URLT, KT. Change both together.
    sqlite3_bind_int(insert, 1, row.id);
    BindText(insert, 2, row.t1);
    BindText(insert, 3, row.t2);
    BindTextOrNull(insert, 4, row.durl);
    BindTextOrNull(insert, 5, row.urlt);
    BindText(insert, 6, row.kt);
    // An insert yields no rows, so success is SQLITE_DONE. A second row with the same id breaks
    // the primary key and fails here.
    if (sqlite3_step(insert) != SQLITE_DONE) Fail("cannot write");
  }

 private:
  static void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how long the
    // row lives.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  static void BindTextOrNull(sqlite3_stmt* statement, int index, const std::string& text) {
    if (text.empty())
      sqlite3_bind_null(statement, index);
    else
      BindText(statement, index, text);
  }

  [[noreturn]] void Fail(const char* what) const {
    std::string message = std::string(what) + " the catalogue " + file_.string();
    if (db_) message += std::string(": ") + sqlite3_errmsg(db_.get());
    throw PublishError(message);
  }

  std::filesystem::path file_;
  Database db_;
};

}  // namespace

void WriteCatalogue(const std::filesystem::path& file, const std::vector<CatalogueRow>& rows) {
  std::error_code ignored;  // a missing old file is the usual case
  // If the old file cannot be removed, it is opened as it is, and creating a table it already has
  // then fails with a PublishError.
  std::filesystem::remove(file, ignored);
  CatalogueFile catalogue(file);
  const std::string table(kCatalogueTable);
  catalogue.Execute("create table " + table +
                    " (ID integer primary key, T1 text, T2 text, T3 text, DURL text, URLT text, "
                    "KT text, LCLT text)");
  // Without a transaction SQLite would commit each insert by itself, which is far slower. When an
  // insert throws, closing the connection rolls back the rows already written.
  catalogue.Execute("begin");
  // Declared after `catalogue`, so it is finalized before the connection closes.
  const Statement insert = catalogue.Prepare(
      "insert into " + table + " (ID, T1, T2, DURL, URLT, KT) values (?, ?, ?, ?, ?, ?)");
  for (const CatalogueRow& row : rows) catalogue.Insert(insert.get(), row);
  catalogue.Execute("commit");
}

}  // namespace tessivar
