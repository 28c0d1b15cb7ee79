#include "catalogue/TSDatabase.h"

#include <sqlite3.h>

#include "platform/CodePage.h"

void TSDatabase::Closer::operator()(sqlite3* db) const {
  // The _v2 form defers the release of a connection that still has prepared
  // statements until they are finalised, instead of leaking it; the result
  // carries nothing a caller could act on.
  sqlite3_close_v2(db);
}

bool TSDatabase::Open(const std::string& path) {
  Close();
  sqlite3* db = nullptr;
  const std::string utf8Path = platform::CodePage::Ansi().ToUtf8(path);
  const int result = sqlite3_open_v2(utf8Path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  FDb.reset(db);
  return result == SQLITE_OK;
}

void TSDatabase::Close() {
  FDb.reset();
}
