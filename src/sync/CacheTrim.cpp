/*
 * Measures a cache folder and deletes files, oldest modification time first, until their sizes fit
 * a limit. TrimCacheFolder takes one listing, has ChooseEvictions pick paths from it, then deletes
 * each through CacheUse. Use is therefore tested twice: once to choose, and again at the deletion,
 * where the answer decides. Totals come from that single listing, so a file added during a pass is
 * not counted in it.
 */
#include "sync/CacheTrim.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "sync/CacheUse.h"
#include "sync/Validators.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;

// Falls back on the path so that equal times still give a fixed order, whatever order the
// directory was read in.
bool UsedEarlier(const CacheEntry& a, const CacheEntry& b) {
  if (a.lastUse.tv_sec != b.lastUse.tv_sec) return a.lastUse.tv_sec < b.lastUse.tv_sec;
  if (a.lastUse.tv_nsec != b.lastUse.tv_nsec) return a.lastUse.tv_nsec < b.lastUse.tv_nsec;
  return a.path < b.path;
}

std::uint64_t TotalBytes(const std::vector<CacheEntry>& entries) {
  std::uint64_t total = 0;
  for (const CacheEntry& entry : entries) total += entry.bytes;
  return total;
}

bool IsValidatorsFile(const std::string& path) {
  const std::string suffix = ValidatorsFileOf("");
  // Also the validators' own temporary, one more character on.
  return path.find(suffix) != std::string::npos;
}

}  // namespace

std::vector<std::string> ChooseEvictions(std::vector<CacheEntry> entries, std::uint64_t limit,
                                         const std::function<bool(const std::string&)>& inUse) {
  std::uint64_t total = TotalBytes(entries);
  std::vector<std::string> evicted;
  if (total <= limit) return evicted;
  std::sort(entries.begin(), entries.end(), UsedEarlier);
  // With limit 100 and sizes 60, 50 and 40, oldest first, the total of 150 falls to 90 after the
  // first and the loop stops; were that one in use, the 50 would go instead, reaching exactly 100.
  for (const CacheEntry& entry : entries) {
    if (total <= limit) break;
    if (inUse(entry.path)) continue;
    evicted.push_back(entry.path);
    total -= entry.bytes;
  }
  return evicted;
}

std::vector<CacheEntry> ListCacheEntries(const std::string& folder) {
  std::vector<CacheEntry> entries;
  std::error_code error;
  // A folder that cannot be opened gives an empty list; an error midway ends the list with the
  // entries read so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string path = it->path().string();
    struct stat status {};
    // lstat: a symlink is itself, never what it points at.
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (IsValidatorsFile(it->path().filename().string())) continue;
    entries.push_back({path, static_cast<std::uint64_t>(status.st_size), status.st_mtim});
  }
  return entries;
}

std::uint64_t TrimCacheFolder(const std::string& folder, std::uint64_t limit, CacheUse& use) {
  const std::vector<CacheEntry> entries = ListCacheEntries(folder);
  std::uint64_t total = TotalBytes(entries);
  std::unordered_map<std::string, std::uint64_t> bytes;
  for (const CacheEntry& entry : entries) bytes.emplace(entry.path, entry.bytes);
  const auto inUse = [&use](const std::string& path) { return use.InUse(path); };
  for (const std::string& path : ChooseEvictions(entries, limit, inUse)) {
    bool deleted = false;
    // unlink removes the name itself: a symlink put in its place is not
    // followed. A file already gone counts as deleted.
    use.RunUnlessInUse(path, [&] {
      deleted = unlink(path.c_str()) == 0 || errno == ENOENT;
      if (deleted) ForgetValidators(path);
    });
    // A file that came into use since it was chosen, or could not be deleted, stays in the total,
    // and no other is chosen in its place.
    if (deleted) total -= bytes[path];
  }
  if (total > limit)
    platform::LogWarning(platform::kSyncLog, "cache folder holds " + std::to_string(total) +
                                                 " bytes, over its limit: the rest is in use");
  return total;
}

}  // namespace tessivar
