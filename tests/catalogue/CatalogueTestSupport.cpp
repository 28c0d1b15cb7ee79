/*
 * Runs SQL on a test catalogue, reads one value from it and probes its write lock, directly
 * through SQLite. Each call opens a connection of its own and closes it on return, creating the
 * file if it is missing.
 */
#include "catalogue/CatalogueTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace cataloguetest {
namespace {

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

Database OpenOrCreate(const std::string& path) {
  sqlite3* db = nullptr;
  const int result = sqlite3_open(path.c_str(), &db);
  // SQLite can return a handle even when opening fails, so it is owned before the check and closed
  // by the throw.
  Database owned(db);
  if (result != SQLITE_OK) throw std::runtime_error("cannot open test catalogue " + path);
  return owned;
}

}  // namespace

void RunSql(const std::string& path, std::string_view sql) {
  Database db = OpenOrCreate(path);
  char* error = nullptr;
  if (sqlite3_exec(db.get(), std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << "fixture SQL failed: " << (error ? error : "?") << "\n" << sql;
    sqlite3_free(error);
  }
}

std::string QueryText(const std::string& path, std::string_view sql) {
  Database db = OpenOrCreate(path);
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
      SQLITE_OK)
    throw std::runtime_error("cannot prepare " + std::string(sql));
  // Declared after the connection, so the statement is finalised first.
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) return "<no row>";
  const unsigned char* text = sqlite3_column_text(raw, 0);
  // The text belongs to the statement, so it is copied into the result before that is finalised.
  return text == nullptr ? "<null>" : reinterpret_cast<const char*>(text);
}

bool WriteLockTaken(const std::string& path) {
  Database db = OpenOrCreate(path);
  // Taking the write lock ourselves fails at once (no busy time-out here) when
  // another connection has it.
  if (sqlite3_exec(db.get(), "begin immediate", nullptr, nullptr, nullptr) == SQLITE_BUSY)
    return true;
  // Gives back the lock that the probe has just taken.
  sqlite3_exec(db.get(), "rollback", nullptr, nullptr, nullptr);
  return false;
}

}  // namespace cataloguetest
