/*
 * Runs a callback when a count falls to zero, under the mutex, so it must not call WhenEmpty.
 */
#include "sync/CatalogueBacklog.h"

#include <utility>

namespace tessivar {

void CatalogueBacklog::Ended() {
  if (--count_ != 0) return;
  std::lock_guard lock(mutex_);
  if (onEmpty_) onEmpty_();
}

void CatalogueBacklog::WhenEmpty(std::function<void()> onEmpty) {
  std::lock_guard lock(mutex_);
  onEmpty_ = std::move(onEmpty);
}

}  // namespace tessivar
