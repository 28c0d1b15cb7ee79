#include "sync/CacheTrimThread.h"

#include <utility>

#include "platform/ExceptionText.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "sync/CacheSizeReport.h"
#include "sync/CacheTrim.h"
#include "sync/FinishGuard.h"

namespace tessivar {

CacheTrimThread::CacheTrimThread(std::string folder, std::uint64_t limit, CacheUse& use,
                                 std::chrono::milliseconds look)
    : platform::Thread(/*freeOnTerminate=*/false, platform::kSyncLog),
      FFolder(std::move(folder)),
      FLimit(limit),
      FUse(use),
      FLook(look) {
  Start();
}

// The worker uses the members below, so it must be gone before they are.
CacheTrimThread::~CacheTrimThread() {
  Stop();
  WaitFor();
}

void CacheTrimThread::RequestTrim() {
  FRequested = true;
  FWake.Set();
}

void CacheTrimThread::Stop() {
  Terminate();
  FWake.Set();
}

void CacheTrimThread::Execute() {
  const FinishGuard finished(FFinished, {});
  // Read before each pass: a file added during it brings another.
  std::uint64_t seen = FUse.Additions();
  Pass();
  while (!Terminated()) {
    FWake.Wait(FLook);
    if (Terminated()) return;
    const std::uint64_t additions = FUse.Additions();
    const bool requested = FRequested.exchange(false);
    if (additions == seen && !requested) continue;
    seen = additions;
    Pass();
  }
}

void CacheTrimThread::Pass() {
  try {
    PublishCacheSize({TrimCacheFolder(FFolder, FLimit, FUse), FLimit});
  } catch (...) {
    // Out of memory and the like: the next pass tries again.
    platform::LogWarning(platform::kSyncLog,
                         "cache trim failed: " + platform::CurrentExceptionText());
  }
  ++FPasses;
}

}  // namespace tessivar
