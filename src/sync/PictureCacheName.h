#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessivar {

// Where one picture is kept in the cache folder, and the temporary file it is
// downloaded into first.
struct PictureCacheFiles {
  std::string cached;  // cache folder + catalogue stem + table + ID + URL name
  // Cached with its extension replaced by ".jmf" (or ".jmf" appended when it
  // has none, or when that is its extension already).
  std::string temporary;
};

// The files of the picture of row `id` of `table` in the catalogue at
// `catalogPath`, fetched from `url`. Nothing without a cache folder, or when
// the name would not be a plain file name: a server must not steer the write
// out of the cache folder.
std::optional<PictureCacheFiles> PictureCacheFilesFor(const std::string& cacheFolder,
                                                      const std::string& catalogPath,
                                                      const std::string& table, std::int32_t id,
                                                      const std::string& url);

}  // namespace tessivar
