#include "sync/CataloguePictures.h"

#include <mutex>
#include <utility>

#include "app/Environment.h"
#include "catalogue/CatalogueStatements.h"
#include "platform/FileExists.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "sync/CacheFolderPath.h"
#include "sync/CatalogueLock.h"

namespace tessivar {

namespace {

// Every row of `sql`, each read with `readRow` while the recordset stands on it.
template <class Row, class ReadRow>
std::vector<Row> ReadAllRows(TSRecordset& list, const std::string& sql, ReadRow readRow) {
  const std::lock_guard lock(CatalogueLock());
  std::vector<Row> rows;
  if (list.Query(sql)) {
    rows.reserve(list.RecordCount);
    for (std::int32_t row = 0; row < list.RecordCount; ++row) {
      rows.push_back(readRow(list));
      list.Next();
    }
  }
  list.Close();
  return rows;
}

}  // namespace

void CataloguePictures::Use(const std::string& path) {
  if (path == FOpenPath) return;
  FList.Close();
  // A catalogue that cannot be opened yet (its download has not put it in
  // place) is tried again with the next task.
  FOpenPath = FDatabase.Open(path) ? path : "";
}

std::vector<CachedPicture> CataloguePictures::Cached(const Task& task) {
  std::vector<CachedPicture> listed = ReadAllRows<CachedPicture>(
      FList, CachedPicturesStatement(task.table, task.t1, task.t2, task.t3),
      [](const TSRecordset& row) {
        CachedPicture picture;
        picture.id = row.FieldAsInteger("ID");
        picture.caption = row.FieldAsString("KT");
        picture.file = row.FieldAsString("LCLT");
        return picture;
      });
  const std::string cacheFolder = CacheFolder;
  std::vector<CachedPicture> cached;
  for (CachedPicture& picture : listed) {
    if (!IsInsideCacheFolder(picture.file, cacheFolder)) {
      platform::LogWarning(platform::kSyncLog,
                           "cached file " + picture.file + " refused: not inside the cache folder");
      ForgetCachedFile(task.table, picture.id);
      continue;
    }
    // Held before it is looked for, so the trim cannot take it after the look.
    CacheFileHold hold(picture.file);
    if (!platform::FileExists(picture.file)) {
      platform::LogInfo(platform::kSyncLog,
                        "cached file " + picture.file + " is gone: fetched again");
      ForgetCachedFile(task.table, picture.id);
      continue;
    }
    MarkCacheFileUsed(picture.file);
    picture.hold = std::move(hold);
    cached.push_back(std::move(picture));
  }
  return cached;
}

std::vector<UncachedPicture> CataloguePictures::Uncached(const Task& task) {
  return ReadAllRows<UncachedPicture>(
      FList, UncachedPicturesStatement(task.table, task.t1, task.t2, task.t3),
      [](const TSRecordset& row) {
        return UncachedPicture{row.FieldAsInteger("ID"), row.FieldAsString("URLT"),
                               row.FieldAsString("KT")};
      });
}

// An empty LCLT is what the uncached query looks for. An update that fails
// leaves the row out of both queries this time: it is neither offered nor
// fetched.
void CataloguePictures::ForgetCachedFile(const std::string& table, std::int32_t id) {
  const std::lock_guard lock(CatalogueLock());
  FList.Query(RecordCachedPictureStatement(table, "", id));
  FList.Close();
}

}  // namespace tessivar
