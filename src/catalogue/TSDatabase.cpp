#include "catalogue/TSDatabase.h"

#include <sqlite3.h>

namespace tessivar {

namespace {

// How long a statement waits for another connection's lock before it fails:
// the grid, the scheduler and the fetchers each have their own connection, and
// a fetcher's update that meets a read in progress must wait for it.
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

void TSDatabase::Closer::operator()(sqlite3* db) const {
  // The _v2 form defers the release of a connection that still has prepared
  // statements until they are finalised, instead of leaking it; the result
  // carries nothing a caller could act on.
  sqlite3_close_v2(db);
}

bool TSDatabase::Open(const std::string& path) {
  Close();
  sqlite3* db = nullptr;
  // The path goes to the file system as it stands, like every other file the
  // program opens: the catalogue download wrote the file under these bytes.
  const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  FDb.reset(db);
  return result == SQLITE_OK && sqlite3_busy_timeout(db, kBusyTimeoutMs) == SQLITE_OK;
}

void TSDatabase::Close() {
  FDb.reset();
}

}  // namespace tessivar
