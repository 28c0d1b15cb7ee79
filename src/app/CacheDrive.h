#pragma once

#include <functional>
#include <string>

#include "platform/Volumes.h"

namespace tessivar {

// The cache folder's own name, inside the chosen volume root or AppFolder.
inline constexpr const char* kCacheFolderName = "tessivarcache/";

// Whether the cache folder could be created (or already is a usable folder)
// under a volume root.
using CacheFolderCheck = std::function<bool(const std::string& root)>;

// The real check: the cache folder exists as this user's own folder, closed
// to others' writes, and is writable; or it does not exist and the root is
// writable. It creates nothing, so examining a volume leaves no trace on it.
bool CanCreateCacheFolder(const std::string& root);

// The root of the fixed volume, other than the system volume, with the most
// whole GiB free where the cache folder can be created; AppFolder when none
// has at least 1 GiB. Between equal whole numbers the earlier mount point wins.
std::string ChooseCacheDrive(const platform::VolumeSource& volumes,
                             const CacheFolderCheck& canCreateCacheFolder);

// Keeps CacheFolder when it names an existing folder of this user's own,
// closed to others (no volume is examined); otherwise chooses a volume and
// creates the cache folder there, 0700. A folder that cannot be created is not
// an error here.
void PrepareCacheFolder(const platform::VolumeSource& volumes,
                        const CacheFolderCheck& canCreateCacheFolder);

}  // namespace tessivar
