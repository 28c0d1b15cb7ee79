#include "sync/CataloguePictures.h"

#include <mutex>

#include "catalogue/CatalogueStatements.h"
#include "sync/CatalogueLock.h"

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
  FDatabase.Open(path);
  FOpenPath = path;
}

std::vector<CachedPicture> CataloguePictures::Cached(const Task& task) {
  return ReadAllRows<CachedPicture>(
      FList, CachedPicturesStatement(task.Table, task.T1, task.T2, task.T3),
      [](const TSRecordset& row) {
        return CachedPicture{row.FieldAsString("KT"), row.FieldAsString("LCLT")};
      });
}

std::vector<UncachedPicture> CataloguePictures::Uncached(const Task& task) {
  return ReadAllRows<UncachedPicture>(
      FList, UncachedPicturesStatement(task.Table, task.T1, task.T2, task.T3),
      [](const TSRecordset& row) {
        return UncachedPicture{row.FieldAsInteger("ID"), row.FieldAsString("URLT"),
                               row.FieldAsString("KT")};
      });
}
