#include "sync/CachedPictureRecord.h"

#include <mutex>

#include "catalogue/CatalogueStatements.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "sync/CatalogueLock.h"

namespace tessivar {

namespace {

struct SharedConnection {
  TSDatabase database;
  TSRecordset result{&database};
  std::string openPath;  // the catalogue `database` has open ("" for none)
};

// Made on first use and kept to the end of the process, so no fetcher can
// find it gone while it still has a job.
SharedConnection& Shared() {
  static SharedConnection shared;
  return shared;
}

}  // namespace

void RecordCachedPicture(const std::string& catalogPath, const std::string& table,
                         const std::string& cachedFile, std::int32_t id) {
  const std::lock_guard lock(CatalogueLock());
  SharedConnection& shared = Shared();
  if (catalogPath != shared.openPath) {
    shared.result.Close();
    // A catalogue that does not open makes the update below fail, which is all
    // that is lost.
    shared.database.Open(catalogPath);
    // LCLT only indexes the cache, and the catalogue is replaced at every
    // start: waiting for the disk on each picture (four syncs, as the update
    // runs twice) made recording, not downloading, the pace of the fetchers.
    shared.result.Query("PRAGMA synchronous=OFF");
    shared.result.Close();
    shared.openPath = catalogPath;
  }
  shared.result.Query(RecordCachedPictureStatement(table, cachedFile, id));
  shared.result.Close();
}

}  // namespace tessivar
