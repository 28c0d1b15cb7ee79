#pragma once

#include <string>

namespace tessivar {

// True when `path` names a file inside `cacheFolder` (both absolute), judged on
// the names alone: ".." that climbs out, a sibling folder whose name merely
// starts with the cache folder's, the folder itself and relative paths do not
// count. A catalogue can say anything about where its pictures are cached;
// only a path inside the cache folder is taken as one of ours.
bool IsInsideCacheFolder(const std::string& path, const std::string& cacheFolder);

}  // namespace tessivar
