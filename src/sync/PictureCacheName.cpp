#include "sync/PictureCacheName.h"

#include "app/Environment.h"
#include "catalogue/PlainFileName.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"

namespace tessivar {

namespace {

// The name without its extension: up to its last ".", all of it without one.
std::string WithoutExtension(const std::string& name) {
  return name.substr(0, name.rfind('.'));
}

std::string FileNameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

std::optional<PictureCacheFiles> PictureCacheFilesFor(const std::string& cacheFolder,
                                                      const std::string& catalogPath,
                                                      const std::string& table, std::int32_t id,
                                                      const std::string& url) {
  const std::string name =
      WithoutExtension(FileNameOf(catalogPath)) + table + std::to_string(id) + UrlFileName(url);
  // Without a cache folder the name would land in the root folder.
  if (cacheFolder.empty()) return std::nullopt;
  if (!IsPlainFileName(name)) {
    platform::LogWarning(platform::kSyncLog,
                         "picture of " + url + " refused: not a plain file name");
    return std::nullopt;
  }
  const std::string folder = cacheFolder.back() == '/' ? cacheFolder : cacheFolder + "/";
  std::string temporary = WithoutExtension(name) + ".jmf";
  // A picture published as ".jmf" would be downloaded into its own cache
  // file and deleted as a failed download every time.
  if (temporary == name) temporary = name + ".jmf";
  return PictureCacheFiles{folder + name, folder + temporary};
}

}  // namespace tessivar
