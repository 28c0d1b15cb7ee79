/*
 * Owns a fixed set of picture threads and hands out the first free one. They all share FState,
 * whose running count limits ChooseFetcher and whose event wakes WaitForFreeFetcher. The wait does
 * not say why it ended, so a caller must ask ChooseFetcher again afterwards.
 */
#include "sync/FetcherPool.h"

#include <algorithm>

namespace tessivar {

FetcherPool::FetcherPool(MainWindowPort& window, HttpTimeouts timeouts,
                         const std::function<void()>& onFetcherFinished) {
  for (int i = 0; i < kFetchers; ++i)
    FFetchers.push_back(
        std::make_unique<GetPicThread>(window, FState, timeouts, onFetcherFinished));
}

FetcherPool::~FetcherPool() {
  // All are asked to stop before the first is joined, so they end side by side, not in turn.
  Stop();
  // Each fetcher's destructor waits for it.
  FFetchers.clear();
}

GetPicThread* FetcherPool::ChooseFetcher() {
  if (FState.runningDownloads >= kMaxRunningDownloads) return nullptr;
  for (const auto& fetcher : FFetchers)
    if (!fetcher->Busy() && !fetcher->Finished()) return fetcher.get();
  return nullptr;
}

void FetcherPool::WaitForFreeFetcher(std::chrono::milliseconds timeout) {
  FState.fetcherFreed.Wait(timeout);
}

void FetcherPool::Interrupt() {
  FState.fetcherFreed.Set();
}

void FetcherPool::Stop() {
  for (const auto& fetcher : FFetchers) fetcher->Stop();
}

bool FetcherPool::AllFinished() const {
  return std::ranges::all_of(FFetchers, [](const auto& fetcher) { return fetcher->Finished(); });
}

bool FetcherPool::AllIdle() const {
  return std::ranges::all_of(
      FFetchers, [](const auto& fetcher) { return fetcher->Finished() || fetcher->Idle(); });
}

}  // namespace tessivar
