#include "scene/BackgroundDecodes.h"

#include <mutex>
#include <vector>

#include "scene/SceneLog.h"

namespace tessivar {

void AbandonDecodePool(std::unique_ptr<QThreadPool> pool) {
  qCWarning(lcScene) << "a picture decode did not end within" << kDecodeJoinBound.count()
                     << "ms; its threads are left to end on their own";
  // Never destroyed: destroying a pool waits for its threads.
  static auto* const abandoned = new std::vector<std::unique_ptr<QThreadPool>>;
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  abandoned->push_back(std::move(pool));
}

}  // namespace tessivar
