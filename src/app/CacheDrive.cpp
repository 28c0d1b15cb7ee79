#include "app/CacheDrive.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "app/Environment.h"
#include "platform/OwnFiles.h"

namespace tessivar {

namespace fs = std::filesystem;

bool CanCreateCacheFolder(const std::string& root) {
  // Without its trailing "/", so that a plain file or a link of that name is
  // seen as one.
  const auto folder = fs::path(root + kCacheFolderName).parent_path();
  std::error_code error;
  // A folder that another user made, or may write to, is theirs to fill with
  // links at the names we download to.
  if (fs::exists(fs::symlink_status(folder, error)))
    return platform::IsOwnPrivateFolder(folder) && access(folder.c_str(), W_OK | X_OK) == 0;
  return access(root.c_str(), W_OK | X_OK) == 0;
}

std::string ChooseCacheDrive(const platform::VolumeSource& volumes,
                             const CacheFolderCheck& canCreateCacheFolder) {
  std::string chosen = AppFolder;
  std::uint32_t mostGiB = 0;
  const auto systemRoot = volumes.SystemVolumeRoot();
  for (const auto& volume : volumes.List()) {
    if (volume.root == systemRoot || volume.kind != platform::VolumeKind::Fixed) continue;
    // A volume whose free space cannot be read has no figure to compare.
    if (!volume.freeBytes) continue;
    const auto wholeGiB = static_cast<std::uint32_t>(*volume.freeBytes >> 30);
    if (wholeGiB > mostGiB && canCreateCacheFolder(volume.root)) {
      mostGiB = wholeGiB;
      chosen = volume.root;
    }
  }
  return chosen;
}

std::string ChooseCacheDrive() {
  return ChooseCacheDrive(platform::MountedVolumes(), CanCreateCacheFolder);
}

void PrepareCacheFolder(const platform::VolumeSource& volumes,
                        const CacheFolderCheck& canCreateCacheFolder) {
  if (!CacheFolder.empty() && platform::IsOwnPrivateFolder(CacheFolder)) return;
  CacheFolder = ChooseCacheDrive(volumes, canCreateCacheFolder) + kCacheFolderName;
  // Ignored: the picture fetcher makes the folder again before each download,
  // and takes none into a folder that is not this user's own.
  platform::MakeOwnPrivateFolder(CacheFolder);
}

}  // namespace tessivar
