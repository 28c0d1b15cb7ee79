#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "sync/GetPicThread.h"

namespace tessivar {

// The scheduler's picture fetchers, kept in creation order, and what they
// share. At most kMaxRunningDownloads of them download at once.
class FetcherPool {
 public:
  static constexpr int kFetchers = 3;
  static constexpr int kMaxRunningDownloads = 3;

  // Creates and starts the fetchers; `onFetcherFinished` runs on a fetcher's
  // thread when that fetcher ends.
  FetcherPool(MainWindowPort& window, HttpTimeouts timeouts,
              const std::function<void()>& onFetcherFinished);
  // Stops the fetchers and waits for them.
  ~FetcherPool();
  FetcherPool(const FetcherPool&) = delete;
  FetcherPool& operator=(const FetcherPool&) = delete;

  // The first fetcher that is neither busy nor ended, while fewer than
  // kMaxRunningDownloads downloads run; nullptr when there is none.
  GetPicThread* ChooseFetcher();
  // Waits until a fetcher becomes free or ends, Interrupt is called, or the
  // time-out passes.
  void WaitForFreeFetcher(std::chrono::milliseconds timeout);
  // Ends a WaitForFreeFetcher early (or the next one, if none is waiting).
  void Interrupt();

  // Asks every fetcher to end; a download in hand ends at once, as failed.
  void Stop();
  // True once every fetcher has ended: no job can be handed out any more.
  bool AllFinished() const;
  // True when no fetcher that is left has a job or a picture on its way to
  // the window.
  bool AllIdle() const;

 private:
  FetcherPoolState FState;
  // After FState: the fetchers use it until they are joined.
  std::vector<std::unique_ptr<GetPicThread>> FFetchers;
};

}  // namespace tessivar
