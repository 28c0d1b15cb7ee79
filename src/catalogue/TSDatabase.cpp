#include "catalogue/TSDatabase.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "catalogue/CatalogueBounds.h"

namespace tessivar {

namespace {

// How long a statement waits for another connection's lock before it fails:
// the grid, the scheduler and the fetchers each have their own connection, and
// a fetcher's update that meets a read in progress must wait for it.
constexpr int kBusyTimeoutMs = 5000;

// Sets one on/off option of the connection and reads back that it holds.
bool Configure(sqlite3* db, int option, int wanted) {
  int now = -1;
  return sqlite3_db_config(db, option, wanted, &now) == SQLITE_OK && now == wanted;
}

// The first column of the one row `sql` answers; -1 when it fails.
std::int64_t PragmaValue(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  std::int64_t value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

// The ceiling counts pages, whose size the file itself chooses; reading it
// also proves the file is a database.
bool LimitFileSize(sqlite3* db) {
  const std::int64_t pageSize = PragmaValue(db, "pragma page_size");
  if (pageSize <= 0) return false;
  const auto pages = static_cast<std::int64_t>(kMaxCatalogueFileBytes) / pageSize;
  return PragmaValue(db, "pragma max_page_count=" + std::to_string(pages)) > 0;
}

// Defensive mode refuses what would let a statement corrupt the file on
// purpose (a writable schema, writes to shadow tables); an untrusted schema
// may call only functions without side effects.
bool TreatAsData(sqlite3* db) {
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxCatalogueValueBytes);
  return Configure(db, SQLITE_DBCONFIG_DEFENSIVE, 1) &&
         Configure(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0) && LimitFileSize(db);
}

}  // namespace

void TSDatabase::Closer::operator()(sqlite3* db) const {
  // The _v2 form defers the release of a connection that still has prepared
  // statements until they are finalised, instead of leaking it; the result
  // carries nothing a caller could act on.
  sqlite3_close_v2(db);
}

bool TSDatabase::Open(const std::string& path, Access access) {
  Close();
  sqlite3* db = nullptr;
  const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  // The path goes to the file system as it stands, like every other file the
  // program opens: the catalogue download wrote the file under these bytes.
  const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  FDb.reset(db);
  return result == SQLITE_OK && sqlite3_busy_timeout(db, kBusyTimeoutMs) == SQLITE_OK &&
         TreatAsData(db);
}

void TSDatabase::Close() {
  FDb.reset();
}

}  // namespace tessivar
