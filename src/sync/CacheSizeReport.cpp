/*
 * Keeps the latest cache size in one process-wide slot, copied in and out whole under a mutex, so
 * a reader never pairs one pass's bytes with another's limit.
 */
#include "sync/CacheSizeReport.h"

#include <mutex>

namespace tessivar {

namespace {

std::mutex& ReportMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<CacheSize>& Latest() {
  static std::optional<CacheSize> latest;
  return latest;
}

}  // namespace

void PublishCacheSize(const CacheSize& size) {
  const std::lock_guard lock(ReportMutex());
  Latest() = size;
}

std::optional<CacheSize> LatestCacheSize() {
  const std::lock_guard lock(ReportMutex());
  return Latest();
}

}  // namespace tessivar
