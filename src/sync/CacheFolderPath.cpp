#include "sync/CacheFolderPath.h"

#include <algorithm>
#include <filesystem>

namespace tessivar {

namespace {

namespace fs = std::filesystem;

// ".." and "." resolved and any trailing "/" dropped, so both paths compare
// element by element.
fs::path Normalised(const std::string& path) {
  const fs::path normal = fs::path(path).lexically_normal();
  return normal.has_filename() ? normal : normal.parent_path();
}

}  // namespace

bool IsInsideCacheFolder(const std::string& path, const std::string& cacheFolder) {
  const fs::path file = Normalised(path);
  const fs::path folder = Normalised(cacheFolder);
  if (!file.is_absolute() || !folder.is_absolute()) return false;
  const auto [inFile, inFolder] =
      std::mismatch(file.begin(), file.end(), folder.begin(), folder.end());
  return inFolder == folder.end() && inFile != file.end();
}

}  // namespace tessivar
