#pragma once

#include <cstdint>
#include <optional>

namespace tessivar {

// What the cache folder held at the cache trim's last pass, and its limit.
struct CacheSize {
  std::uint64_t bytes = 0;
  std::uint64_t limit = 0;

  bool operator==(const CacheSize&) const = default;
};

// The trim publishes each pass here, so the window can show the size without
// reading the folder itself. Any thread.
void PublishCacheSize(const CacheSize& size);
// Nothing before the first pass.
std::optional<CacheSize> LatestCacheSize();

}  // namespace tessivar
