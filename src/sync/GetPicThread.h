#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Event.h"
#include "sync/HttpClient.h"
#include "sync/MainWindowPort.h"
#include "sync/ThreadBase.h"
#include "sync/WindowLink.h"

namespace tessivar {

// What the picture fetchers of one pool share with each other and with the
// scheduler that hands them their jobs.
struct FetcherPoolState {
  // Fetchers between their wake-up and the end of their job.
  std::atomic<int> runningDownloads{0};
  // Set each time a fetcher becomes free or ends, so the scheduler waiting for
  // a free fetcher looks again at once instead of at its next retry.
  platform::Event fetcherFreed{platform::Event::Mode::AutoReset};
};

// How the fetches handed out for one task ended. The fetchers count their
// jobs in it, also jobs of a task the scheduler has already left.
struct FetchTally {
  std::atomic<int> fetched{0};
  std::atomic<int> failed{0};

  int Ended() const { return fetched + failed; }
};

// Downloads one picture at a time into the cache folder, records it in its
// catalogue and offers it to the thumbnail strip while the window still shows
// the category it was fetched for. The offer is queued to the main thread and
// waited for before the fetcher's next offer (or its end), so the next
// download does not wait for the window. Owned by the scheduler's pool.
class GetPicThread final : public ThreadBase {
 public:
  // Starts at once and waits for its first job. `onFinished` runs on the
  // worker thread as its last act, however it ended.
  GetPicThread(MainWindowPort& window, FetcherPoolState& pool, HttpTimeouts timeouts = {},
               std::function<void()> onFinished = {});
  // Stops the worker and waits for it.
  ~GetPicThread() override;

  // The next job: the picture at `url` for row `id` of `table`, shown with
  // `caption`. Only while the fetcher is not busy; AssignTask then wakes it.
  // When the job ends, however it ends, it is counted in `tally` if given.
  void SetJob(const std::string& url, const std::string& caption, std::int32_t id,
              const std::string& table, std::shared_ptr<FetchTally> tally = nullptr);

  // Asks the worker to end and wakes it; a download in hand ends at once, as
  // failed (nothing of it is kept), and any other step once it is done; an
  // offer still queued for the main thread does nothing. Join it with WaitFor
  // (or the destructor).
  void Stop();
  // True once Execute has returned: the fetcher takes no more jobs.
  bool Finished() const { return FFinished; }
  // True when the fetcher has no job and its last picture has reached the
  // window (or was dropped there): nothing of it is still on its way.
  bool Idle() const { return !FBusy && FOfferEnded->IsSignalled(); }

 protected:
  void Execute() override;

 private:
  struct Job {
    std::string url;
    std::string caption;
    std::int32_t id = 0;
    std::string table;
    std::shared_ptr<FetchTally> tally;
  };

  // False when the fetcher must end: there is no cache folder to fetch into.
  bool RunJob(HttpClient& http);
  void RecordAndOffer(const Task& task, const Job& job, const std::string& cachedFile);
  // Waits until the offer queued last has run or was dropped; at once when
  // the fetcher is stopped (its link is cut: that offer does nothing).
  void WaitForLastOffer();

  // Cut by Stop: an offer still queued then leaves the window alone.
  const std::shared_ptr<WindowLink> FLink;
  // Signalled while no offer of this fetcher is queued for the main thread.
  // Shared with the queued offer, which may outlive the fetcher.
  const std::shared_ptr<platform::Event> FOfferEnded;
  FetcherPoolState& FPool;
  const HttpTimeouts FTimeouts;
  const std::function<void()> FOnFinished;
  // Written by the scheduler while the fetcher is idle, read once it is awake.
  Job FJob;
  std::atomic<bool> FFinished{false};
};

}  // namespace tessivar
