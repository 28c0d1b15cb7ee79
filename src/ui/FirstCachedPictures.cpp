#include "ui/FirstCachedPictures.h"

#include <QFile>

#include "catalogue/CatalogueStatements.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "sync/CacheFolderPath.h"

namespace tessivar {

QStringList FirstCachedPictures(const std::string& catalogFile, const std::string& cacheFolder,
                                const std::string& t1, const std::string& t2, int count) {
  // Rows placed outside the cache folder do not count; a catalogue full of
  // them costs a few screenfuls of rows, no more.
  const int lookedAt = 4 * count;
  TSDatabase database;
  if (!database.Open(catalogFile, TSDatabase::Access::ReadOnly)) return {};
  TSRecordset rows(&database, lookedAt);
  QStringList files;
  if (!rows.Query(FirstCachedPicturesStatement(kCatalogueTable, t1, t2, "", lookedAt)))
    return files;
  for (bool onRow = rows.RecordCount > 0; onRow && files.size() < count; onRow = rows.Next()) {
    const std::string file = rows.FieldAsString("LCLT");
    if (IsInsideCacheFolder(file, cacheFolder))
      files.append(QFile::decodeName(QByteArray::fromStdString(file)));
  }
  return files;
}

}  // namespace tessivar
