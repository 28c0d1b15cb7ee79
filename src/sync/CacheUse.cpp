/*
 * Keeps counted holds and two sets of shown files behind one mutex; a path in any of the three is
 * in use. Keys are normalised as text, without looking at the disk, so a file can be held before
 * it exists.
 */
#include "sync/CacheUse.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <utility>

namespace tessivar {

namespace {

std::string Key(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

void CacheUse::Hold(const std::string& path) {
  const std::lock_guard lock(FMutex);
  ++FHeld[Key(path)];
}

void CacheUse::Release(const std::string& path) {
  const std::lock_guard lock(FMutex);
  const auto held = FHeld.find(Key(path));
  // Two holds and one release leave a count of 1; the second release reaches 0 and drops the key.
  // A release without a hold does nothing.
  if (held != FHeld.end() && --held->second <= 0) FHeld.erase(held);
}

void CacheUse::AddShown(View view, const std::string& path) {
  const std::lock_guard lock(FMutex);
  (view == View::Strip ? FStrip : FGrid).insert(Key(path));
}

void CacheUse::ClearShown(View view) {
  const std::lock_guard lock(FMutex);
  (view == View::Strip ? FStrip : FGrid).clear();
}

bool CacheUse::InUse(const std::string& path) const {
  const std::lock_guard lock(FMutex);
  return InUseLocked(Key(path));
}

bool CacheUse::RunUnlessInUse(const std::string& path, const std::function<void()>& step) {
  const std::lock_guard lock(FMutex);
  if (InUseLocked(Key(path))) return false;
  // Runs with the mutex held, so a Hold on another thread waits until the deletion is over. The
  // mutex is not recursive: a step must not call back into this registry.
  step();
  return true;
}

bool CacheUse::InUseLocked(const std::string& key) const {
  return FHeld.contains(key) || FStrip.contains(key) || FGrid.contains(key);
}

CacheUse& CacheFilesInUse() {
  static CacheUse registry;
  return registry;
}

CacheFileHold::CacheFileHold(std::string path) : FPath(std::move(path)) {
  CacheFilesInUse().Hold(FPath);
}

CacheFileHold::~CacheFileHold() {
  if (!FPath.empty()) CacheFilesInUse().Release(FPath);
}

CacheFileHold::CacheFileHold(CacheFileHold&& other) noexcept : FPath(std::move(other.FPath)) {
  // A moved-from string may keep its text; emptied, it cannot release the same hold again.
  other.FPath.clear();
}

CacheFileHold& CacheFileHold::operator=(CacheFileHold&& other) noexcept {
  if (this != &other) {
    if (!FPath.empty()) CacheFilesInUse().Release(FPath);
    FPath = std::move(other.FPath);
    other.FPath.clear();
  }
  return *this;
}

void MarkCacheFileUsed(const std::string& path) {
  // Both times become now; a failure (the file is gone) changes nothing.
  utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

}  // namespace tessivar
