#pragma once

#include <memory>
#include <string>

struct sqlite3;

namespace tessivar {

// One connection to one catalogue file. Failures are reported by return values
// only; nothing is raised and no error text is kept.
//
// A catalogue is data from the server, never code: every connection runs in
// SQLite's defensive mode, does not trust the catalogue's schema (its views,
// triggers and defaults may call no function with side effects), cannot grow
// the file past kMaxCatalogueFileBytes and makes no value longer than
// kMaxCatalogueValueBytes.
class TSDatabase {
 public:
  enum class Access { ReadWrite, ReadOnly };

  TSDatabase() = default;
  ~TSDatabase() = default;
  TSDatabase(const TSDatabase&) = delete;
  TSDatabase& operator=(const TSDatabase&) = delete;

  // Closes an open connection first. The path is used as the file system's
  // bytes, unconverted. An existing catalogue is opened for reading and
  // writing (or only reading); a missing file is not created (catalogues only
  // ever come from the server), so it gives false, and so does a file that is
  // no database. A statement that meets another connection's lock waits a few
  // seconds for it before it fails.
  bool Open(const std::string& path, Access access = Access::ReadWrite);
  // Does nothing when closed. A connection whose recordsets still hold
  // statements is released as soon as the last of them is closed.
  void Close();

 private:
  friend class TSRecordset;

  struct Closer {
    void operator()(sqlite3* db) const;
  };

  // Null when closed; after a failed Open it may hold the handle of the failed
  // attempt until the next Close or Open.
  std::unique_ptr<sqlite3, Closer> FDb;
};

}  // namespace tessivar
