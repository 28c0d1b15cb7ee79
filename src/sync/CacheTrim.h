#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace tessivar {

class CacheUse;

// One file of the cache folder as the trim sees it.
struct CacheEntry {
  std::string path;
  std::uint64_t bytes = 0;
  std::timespec lastUse{};  // its modification time: see MarkCacheFileUsed
};

// The files to delete so that the entries add up to at most `limit` bytes:
// the least recently used first (the earlier path first between equal
// times), never one that `inUse` names. Fewer than that when the files in
// use alone are over the limit.
std::vector<std::string> ChooseEvictions(std::vector<CacheEntry> entries, std::uint64_t limit,
                                         const std::function<bool(const std::string&)>& inUse);

// The regular files directly inside `folder` that the trim may count and
// delete. Symlinks, folders and anything else are left alone, as are the
// files that keep a copy's validators (they go with their copy).
std::vector<CacheEntry> ListCacheEntries(const std::string& folder);

// Brings the cache folder down to `limit` bytes (see ChooseEvictions): each
// file is deleted, with the validators kept beside it, only if `use` still
// finds it unused at that moment. Answers the bytes the listed files hold
// afterwards.
std::uint64_t TrimCacheFolder(const std::string& folder, std::uint64_t limit, CacheUse& use);

}  // namespace tessivar
