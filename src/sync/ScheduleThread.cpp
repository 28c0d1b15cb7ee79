#include "sync/ScheduleThread.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/ExceptionText.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/Synchronize.h"
#include "sync/FinishGuard.h"

namespace tessivar {

namespace {

// The pause before each pass over the catalogue.
constexpr std::chrono::milliseconds kPassPause{100};
// While every fetcher is busy the hand-out looks again at least this often.
constexpr std::chrono::milliseconds kFetcherRetry{1000};

}  // namespace

ScheduleThread::ScheduleThread(MainWindowPort& window, HttpTimeouts timeouts,
                               const std::function<void()>& onFetcherFinished)
    : FWindow(window), FPool(window, timeouts, onFetcherFinished) {
  FWakeEvent = std::make_unique<platform::Event>(platform::Event::Mode::ManualReset);
  Start();
}

// The worker uses the members below, so it must be gone before they are.
ScheduleThread::~ScheduleThread() {
  Stop();
  WaitFor();
}

void ScheduleThread::AssignTask(const std::string& catalog, const std::string& table,
                                const std::string& t1, const std::string& t2,
                                const std::string& t3) {
  ThreadBase::AssignTask(catalog, table, t1, t2, t3);
  // A hand-out waiting for a free fetcher gives way to the new task at once.
  FPool.Interrupt();
}

void ScheduleThread::Stop() {
  Terminate();
  FWakeEvent->Set();
  FPool.Interrupt();
  FPool.Stop();
}

bool ScheduleThread::Finished() const {
  return FFinished && FPool.AllFinished();
}

void ScheduleThread::Execute() {
  const FinishGuard finished(FFinished, {});
  CataloguePictures catalogue;
  while (!Terminated()) {
    FBusy = false;
    WaitForTask();
    if (Terminated()) return;
    if (FTaskPending.exchange(false)) RunTask(catalogue);
    // A task handed over while this one was ending must not be lost with the
    // signal: it runs next.
    FWakeEvent->Reset();
    if (FTaskPending) FWakeEvent->Set();
  }
}

void ScheduleThread::WaitForTask() {
  FWaitingForTask = true;
  FWakeEvent->Wait();
  FWaitingForTask = false;
}

void ScheduleThread::RunTask(CataloguePictures& catalogue) {
  FWorking = TakeTask();
  catalogue.Use(FWorking.catalog);
  FBusy = true;

  std::this_thread::sleep_for(kPassPause);
  Prepare();
  const std::vector<CachedPicture> cached = catalogue.Cached(FWorking);
  for (const CachedPicture& picture : cached) {
    if (Terminated()) return;
    FCurrentFile = picture.file;
    FCurrentCaption = picture.caption;
    FCurrentRowId = picture.id;
    OfferCurrent();
  }
  // A newer task starts over with its own cached pictures before any download.
  if (FTaskPending || Terminated()) return;

  std::this_thread::sleep_for(kPassPause);
  Prepare();
  const std::vector<UncachedPicture> pictures = catalogue.Uncached(FWorking);
  // Rows without a picture are never fetched: nothing is loading for them.
  if (std::none_of(pictures.begin(), pictures.end(),
                   [](const UncachedPicture& picture) { return !picture.url.empty(); }))
    return;
  ShowLoading();
  const auto tally = std::make_shared<FetchTally>();
  const int handedOut = HandOut(pictures, tally);
  // A picture that arrives stops the loading indicator; when none did, once
  // every fetch has ended the window is told (it says so when its strip is
  // empty, and stops the indicator either way).
  if (WaitForFetches(*tally, handedOut) && tally->fetched == 0) ShowDownloadsFailed();
}

int ScheduleThread::HandOut(const std::vector<UncachedPicture>& pictures,
                            const std::shared_ptr<FetchTally>& tally) {
  int handedOut = 0;
  for (const UncachedPicture& picture : pictures) {
    // A row without a picture needs no fetcher.
    if (picture.url.empty()) continue;
    GetPicThread* fetcher = WaitForFetcher();
    if (fetcher == nullptr) break;
    fetcher->SetJob(picture.url, picture.caption, picture.id, FWorking.table, tally);
    fetcher->AssignTask(FWorking.catalog, FWorking.table, FWorking.t1, FWorking.t2, FWorking.t3);
    ++handedOut;
  }
  return handedOut;
}

bool ScheduleThread::WaitForFetches(const FetchTally& tally, int handedOut) {
  while (!FTaskPending && !Terminated() && tally.Ended() < handedOut)
    FPool.WaitForFreeFetcher(kFetcherRetry);
  return !FTaskPending && !Terminated();
}

GetPicThread* ScheduleThread::WaitForFetcher() {
  while (!FTaskPending && !Terminated() && !FPool.AllFinished()) {
    if (GetPicThread* fetcher = FPool.ChooseFetcher()) return fetcher;
    FPool.WaitForFreeFetcher(kFetcherRetry);
  }
  return nullptr;
}

void ScheduleThread::Prepare() {
  platform::Synchronize([this] {
    // A stopped scheduler leaves the window alone: it may be going away.
    if (Terminated()) return;
    const Task shown = FWindow.CurrentSelection();
    FWorking.table = shown.table;
    FWorking.t1 = shown.t1;
    FWorking.t2 = shown.t2;
    FWorking.t3 = shown.t3;
    // Only the category's name counts: the same name in another block keeps the strip.
    if (FWorking.t2 != FLastPreparedT2) {
      FWindow.ClearPictures();
      FLastPreparedT2 = FWorking.t2;
    }
  });
}

bool ScheduleThread::WindowShowsTask() {
  const Task shown = FWindow.CurrentSelection();
  return shown.catalog == FWorking.catalog && shown.t1 == FWorking.t1 && shown.t2 == FWorking.t2 &&
         shown.t3 == FWorking.t3;
}

void ScheduleThread::OfferCurrent() {
  platform::Synchronize([this] {
    // The user has moved on (or the scheduler is stopped): the picture is dropped.
    if (Terminated() || !WindowShowsTask()) return;
    try {
      FWindow.AddStripPicture(FCurrentCaption, FCurrentFile, FCurrentRowId);
    } catch (...) {
      // A picture the window cannot show is left out of the strip.
      platform::LogWarning(platform::kSyncLog,
                           "picture not shown: " + platform::CurrentExceptionText());
    }
  });
}

void ScheduleThread::ShowLoading() {
  platform::Synchronize([this] {
    if (!Terminated()) FWindow.ShowLoading();
  });
}

void ScheduleThread::ShowDownloadsFailed() {
  platform::Synchronize([this] {
    // The user has moved on: the category shown now has its own task.
    if (!Terminated() && WindowShowsTask()) FWindow.ShowDownloadsFailed();
  });
}

}  // namespace tessivar
