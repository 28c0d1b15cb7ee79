#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace tessivar {

// Which files of the cache folder must stay: the temporaries and copies of
// running downloads, the cached pictures being offered, and what the window
// shows (the strip's pictures, the open grid's previews). The cache trim asks
// it before each deletion. Paths are compared with "." and ".." resolved.
// Every member may be called from any thread.
class CacheUse {
 public:
  // What the window shows; each view's files are replaced as a whole.
  enum class View { Strip, Grid };

  // Counted: a file held twice stays in use until released twice.
  void Hold(const std::string& path);
  void Release(const std::string& path);

  void AddShown(View view, const std::string& path);
  void ClearShown(View view);

  bool InUse(const std::string& path) const;

  // Runs `step` (which deletes `path`) unless the file is in use, with no
  // hold or shown file added meanwhile; answers whether it ran.
  bool RunUnlessInUse(const std::string& path, const std::function<void()>& step);

  // A download has added a file to the cache folder; the trim looks again.
  void NoteAdded() { ++FAdditions; }
  std::uint64_t Additions() const { return FAdditions; }

 private:
  bool InUseLocked(const std::string& key) const;

  mutable std::mutex FMutex;
  std::map<std::string, int> FHeld;
  std::set<std::string> FStrip;
  std::set<std::string> FGrid;
  std::atomic<std::uint64_t> FAdditions{0};
};

// The process's registry.
CacheUse& CacheFilesInUse();

// Holds one file in the process's registry for as long as it lives.
class CacheFileHold {
 public:
  CacheFileHold() = default;
  explicit CacheFileHold(std::string path);
  ~CacheFileHold();
  CacheFileHold(CacheFileHold&& other) noexcept;
  CacheFileHold& operator=(CacheFileHold&& other) noexcept;
  CacheFileHold(const CacheFileHold&) = delete;
  CacheFileHold& operator=(const CacheFileHold&) = delete;

 private:
  std::string FPath;  // "" when nothing is held
};

// Records a use of a cached file: its modification time becomes now, so the
// trim keeps it longer than files unused since. The access time is no record
// (relatime and noatime mounts rarely or never write it). A file that is gone
// is left gone; a symlink is never followed.
void MarkCacheFileUsed(const std::string& path);

}  // namespace tessivar
