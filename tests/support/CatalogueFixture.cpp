/*
 * Builds and inspects SQLite files through the C interface, with each handle owned by a
 * unique_ptr. The free functions open a connection of their own and close it on return, so they
 * share nothing but the file. CatalogueWriter instead keeps one connection and one open
 * transaction from its constructor to Commit, and reuses a single prepared insert for its rows.
 */
#include "support/CatalogueFixture.h"

#include <sqlite3.h>

#include <stdexcept>

namespace tessivar {

namespace fixture {

void DatabaseCloser::operator()(sqlite3* db) const {
  // This form of close tolerates statements not yet finalized: the connection then goes with the
  // last of them.
  sqlite3_close_v2(db);
}

void StatementFinalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

namespace {

void Execute(sqlite3* db, const std::string& path, std::string_view sql) {
  char* error = nullptr;
  // sqlite3_exec needs a terminated string, which a string_view does not promise, hence the copy.
  if (sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("fixture SQL failed on " + path + ": " + message + "\n" +
                             std::string(sql));
  }
}

void BindText(sqlite3_stmt* statement, int index, const std::optional<std::string>& text) {
  // Indexes count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, so the row need not
  // outlive the call.
  if (text)
    sqlite3_bind_text(statement, index, text->c_str(), -1, SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(statement, index);
}

}  // namespace

Database OpenDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  const int result = sqlite3_open(path.c_str(), &db);
  // A failed open usually still yields a handle that must be closed, so it is owned before the
  // result is checked.
  Database owned(db);
  if (result != SQLITE_OK) throw std::runtime_error("cannot open test catalogue " + path);
  return owned;
}

Statement Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot prepare " + std::string(sql));
  return Statement(raw);
}

CatalogueWriter::CatalogueWriter(const std::string& path) : path_(path) {
  Database db = OpenDatabase(path);
  Execute(db.get(), path, kCatalogueSchema);
  // The table is created before the transaction begins, so it stays even if the rows are never
  // committed. A file that already has the table makes the constructor throw.
  Execute(db.get(), path, "begin");
  insert_ = Prepare(db.get(),
                    "insert into pic_new (ID, T1, T2, T3, durl, URLT, KT, LCLT) "
                    "values (?,?,?,?,?,?,?,?)");
  db_ = std::move(db);
}

CatalogueWriter::~CatalogueWriter() {
  // An exception leaving a destructor would end the whole test program.
  try {
    Commit();
  } catch (const std::runtime_error&) {
    // A writer going away during a failure: the test has failed already.
  }
}

void CatalogueWriter::Add(const CatalogueRow& row) {
  sqlite3_stmt* statement = insert_.get();
  if (row.id)
    sqlite3_bind_int64(statement, 1, *row.id);
  else
    sqlite3_bind_null(statement, 1);
  // Parameter 1 is the ID; the texts follow in the insert's column order, from t1 at 2 to lclt at
  // 8.
  int index = 2;
  for (const std::optional<std::string>* column :
       {&row.t1, &row.t2, &row.t3, &row.durl, &row.urlt, &row.kt, &row.lclt})
    BindText(statement, index++, *column);
  const int result = sqlite3_step(statement);
  // Reset comes before the check so that the statement is ready again even after a failed row. Old
  // bindings survive a reset, but the next Add overwrites all eight.
  sqlite3_reset(statement);
  if (result != SQLITE_DONE) throw std::runtime_error("cannot add a row to " + path_);
}

void CatalogueWriter::Commit() {
  if (!db_) return;
  insert_.reset();
  // Moving the connection out makes a second Commit do nothing, and a failed one is not tried
  // again by the destructor.
  const Database db = std::move(db_);
  Execute(db.get(), path_, "commit");
}

void WriteCatalogue(const std::string& path, const std::vector<CatalogueRow>& rows) {
  CatalogueWriter writer(path);
  for (const CatalogueRow& row : rows) writer.Add(row);
  // Committing here lets a failure reach the caller; the destructor would swallow it.
  writer.Commit();
}

void RunSql(const std::string& path, std::string_view sql) {
  Database db = OpenDatabase(path);
  Execute(db.get(), path, sql);
}

std::string QueryText(const std::string& path, std::string_view sql) {
  Database db = OpenDatabase(path);
  const Statement statement = Prepare(db.get(), sql);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return "<no row>";
  const unsigned char* text = sqlite3_column_text(statement.get(), 0);
  // The text belongs to the statement, so it is copied into the result before the statement is
  // finalized.
  return text == nullptr ? "<null>" : reinterpret_cast<const char*>(text);
}

bool WriteLockTaken(const std::string& path) {
  Database db = OpenDatabase(path);
  // Taking the write lock ourselves fails at once (no busy time-out here) when
  // another connection has it.
  if (sqlite3_exec(db.get(), "begin immediate", nullptr, nullptr, nullptr) == SQLITE_BUSY)
    return true;
  sqlite3_exec(db.get(), "rollback", nullptr, nullptr, nullptr);
  return false;
}

}  // namespace fixture

}  // namespace tessivar
