#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "sync/CacheUse.h"
#include "sync/Task.h"

namespace tessivar {

// A picture of a category that the catalogue says is in the cache.
struct CachedPicture {
  std::int32_t id = 0;  // ID
  std::string caption;  // KT
  std::string file;     // LCLT
  // Keeps the cache trim off the file until the picture has been offered.
  CacheFileHold hold;
};

// A picture of a category still to fetch.
struct UncachedPicture {
  std::int32_t id = 0;  // ID
  std::string url;      // URLT; "" when the row names none
  std::string caption;  // KT
};

// The scheduler's connection to the catalogue of its task, and its two
// picture queries. Each query runs under the catalogue lock and reads all its
// rows at once: a statement left open would keep the fetchers from recording
// their pictures in the same file. A query that fails finds no rows.
class CataloguePictures {
 public:
  // Opens the catalogue at `path` unless it is the one open already. Until
  // one opens, the queries find nothing.
  void Use(const std::string& path);

  // The category's pictures whose LCLT names a file inside the cache folder
  // that is there, in the catalogue's order, each held in use and marked used.
  // Any other LCLT is cleared (also one whose file the cache trim has
  // deleted), so Uncached finds that row and it is fetched like any other.
  std::vector<CachedPicture> Cached(const Task& task);
  // The category's pictures without one, in the catalogue's order.
  std::vector<UncachedPicture> Uncached(const Task& task);

 private:
  void ForgetCachedFile(const std::string& table, std::int32_t id);

  TSDatabase FDatabase;
  TSRecordset FList{&FDatabase};
  std::string FOpenPath;
};

}  // namespace tessivar
