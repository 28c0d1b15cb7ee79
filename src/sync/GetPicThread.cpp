#include "sync/GetPicThread.h"

#include <optional>
#include <utility>

#include "app/Environment.h"
#include "platform/ExceptionText.h"
#include "platform/FileExists.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/OwnFiles.h"
#include "sync/CacheUse.h"
#include "sync/CachedPictureRecord.h"
#include "sync/FileMoves.h"
#include "sync/FinishGuard.h"
#include "sync/LastAct.h"
#include "sync/PictureCacheName.h"

namespace tessivar {

namespace {

// The fetcher's share of the running-download count: raised when its job
// starts and given back when the job ends, also when an error ends the fetcher.
class RunningShare {
 public:
  explicit RunningShare(std::atomic<int>& count) : count_(count) { ++count_; }
  ~RunningShare() { --count_; }
  RunningShare(const RunningShare&) = delete;
  RunningShare& operator=(const RunningShare&) = delete;

 private:
  std::atomic<int>& count_;
};

// The job's count in its tally, given when the job ends however it ends:
// failed unless it was marked fetched.
class TallyEntry {
 public:
  explicit TallyEntry(FetchTally* tally) : tally_(tally) {}
  ~TallyEntry() {
    if (tally_ != nullptr) ++(fetched_ ? tally_->fetched : tally_->failed);
  }
  TallyEntry(const TallyEntry&) = delete;
  TallyEntry& operator=(const TallyEntry&) = delete;

  void MarkFetched() { fetched_ = true; }

 private:
  FetchTally* tally_;
  bool fetched_ = false;
};

// True once the picture is in its cached file: already there from an earlier
// run (never downloaded again, whatever the catalogue says), or downloaded
// into the temporary file and moved into place.
bool FetchPicture(HttpClient& http, const std::string& url, const PictureCacheFiles& files) {
  if (platform::FileExists(files.cached)) return true;
  return http.Download(url, files.temporary) && RenameUntilMoved(files.temporary, files.cached);
}

}  // namespace

GetPicThread::GetPicThread(MainWindowPort& window, FetcherPoolState& pool, HttpTimeouts timeouts,
                           std::function<void()> onFinished)
    : FLink(std::make_shared<WindowLink>(window)),
      FOfferEnded(std::make_shared<platform::Event>(platform::Event::Mode::ManualReset,
                                                    /*initiallySignalled=*/true)),
      FPool(pool),
      FTimeouts(timeouts),
      FOnFinished(std::move(onFinished)) {
  FWakeEvent = std::make_unique<platform::Event>(platform::Event::Mode::ManualReset);
  Start();
}

// The worker uses the members below, so it must be gone before they are.
GetPicThread::~GetPicThread() {
  Stop();
  WaitFor();
}

void GetPicThread::SetJob(const std::string& url, const std::string& caption, std::int32_t id,
                          const std::string& table, std::shared_ptr<FetchTally> tally) {
  FJob = Job{url, caption, id, table, std::move(tally)};
}

void GetPicThread::Stop() {
  Terminate();
  FLink->Cut();
  // A fetcher waiting for its last offer waits no more: the offer does nothing now.
  FOfferEnded->Set();
  FWakeEvent->Set();
}

void GetPicThread::Execute() {
  const FinishGuard finished(FFinished, [this] {
    // Ended means nothing of this fetcher reaches the window any more.
    WaitForLastOffer();
    // A scheduler waiting for a free fetcher must learn that this one is gone.
    FPool.fetcherFreed.Set();
    if (FOnFinished) FOnFinished();
  });
  // A stop ends the download in hand as failed.
  HttpClient http(FTimeouts, [this] { return Terminated(); });
  // Checked before each wait: the reset at the end of a job may have taken
  // the signal of a stop that came during it.
  while (!Terminated()) {
    FWakeEvent->Wait();
    if (Terminated() || !RunJob(http)) return;
    FBusy = false;
    FPool.fetcherFreed.Set();
  }
}

bool GetPicThread::RunJob(HttpClient& http) {
  const RunningShare share(FPool.runningDownloads);
  FBusy = true;
  const Job job = FJob;
  TallyEntry tallyEntry(job.tally.get());
  const std::string cacheFolder = CacheFolder;
  if (cacheFolder.empty()) return false;
  const Task task = TakeTask();

  // Made again when it went; a folder another user made or can write to
  // (a shared volume) takes no download: they could plant links in it.
  const bool ownFolder = platform::MakeOwnPrivateFolder(cacheFolder);
  if (!ownFolder)
    platform::LogWarning(platform::kSyncLog,
                         "cache folder " + cacheFolder + " refused: not this user's own");
  // A name that would leave the cache folder is neither fetched nor deleted.
  if (const auto files =
          ownFolder ? PictureCacheFilesFor(cacheFolder, task.catalog, job.table, job.id, job.url)
                    : std::nullopt) {
    // The trim leaves both files alone until the picture is recorded and offered.
    const CacheFileHold holdCached(files->cached);
    const CacheFileHold holdTemporary(files->temporary);
    bool fetched = false;
    try {
      fetched = FetchPicture(http, job.url, *files);
    } catch (...) {
      // Out of memory and the like: the job fails and cleans up below.
      platform::LogWarning(platform::kSyncLog,
                           "fetch of " + job.url + " failed: " + platform::CurrentExceptionText());
    }
    if (!fetched) {
      // No partial file stays behind; the row is fetched again next time.
      DeleteUntilGone(files->cached);
      DeleteUntilGone(files->temporary);
    } else {
      tallyEntry.MarkFetched();
      // Downloaded now or found from an earlier run: either way it is used now.
      MarkCacheFileUsed(files->cached);
      CacheFilesInUse().NoteAdded();
      if (!job.table.empty()) RecordAndOffer(task, job, files->cached);
    }
  }
  FWakeEvent->Reset();
  return true;
}

void GetPicThread::RecordAndOffer(const Task& task, const Job& job, const std::string& cachedFile) {
  try {
    RecordCachedPicture(task.catalog, job.table, cachedFile, job.id);
  } catch (...) {
    // Unrecorded, the row is fetched again next time and then found in the cache.
    platform::LogWarning(platform::kSyncLog,
                         "cached picture not recorded: " + platform::CurrentExceptionText());
  }
  WaitForLastOffer();
  FOfferEnded->Reset();
  const auto ended = std::make_shared<LastAct>([event = FOfferEnded] { event->Set(); });
  WindowLink::Post(
      FLink, [ended, task, caption = job.caption, id = job.id, cachedFile](MainWindowPort& window) {
        const Task shown = window.CurrentSelection();
        // The catalogue counts too: a category of the same name in another
        // block has pictures of its own.
        if (shown.catalog != task.catalog || shown.t1 != task.t1 || shown.t2 != task.t2 ||
            shown.t3 != task.t3)
          return;
        try {
          window.AddStripPicture(caption, cachedFile, id);
        } catch (...) {
          // A picture the window cannot show is skipped; it stays cached and recorded.
          platform::LogWarning(platform::kSyncLog,
                               "picture not shown: " + platform::CurrentExceptionText());
        }
      });
}

void GetPicThread::WaitForLastOffer() {
  if (!FLink->IsCut()) FOfferEnded->Wait();
}

}  // namespace tessivar
