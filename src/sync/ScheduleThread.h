#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sync/CataloguePictures.h"
#include "sync/FetcherPool.h"
#include "sync/HttpClient.h"
#include "sync/MainWindowPort.h"
#include "sync/ThreadBase.h"

namespace tessivar {

// Turns the user's selection into pictures in the thumbnail strip: offers the
// window every picture of the category already in the cache, then hands each
// one still to fetch to a free fetcher of its pool, at most three downloads
// at a time. Owned by the window for the rest of the run.
class ScheduleThread final : public ThreadBase {
 public:
  // Creates and starts the fetchers, then starts itself and waits for the
  // first task. `onFetcherFinished` runs on a fetcher's thread when that
  // fetcher ends (it then takes no more jobs).
  explicit ScheduleThread(MainWindowPort& window, HttpTimeouts timeouts = {},
                          const std::function<void()>& onFetcherFinished = {});
  // Stops the scheduler and its fetchers and waits for them.
  ~ScheduleThread() override;

  // The newest task replaces the running one: the pictures it has not handed
  // out yet are not fetched.
  void AssignTask(const std::string& catalog, const std::string& table, const std::string& t1,
                  const std::string& t2, const std::string& t3) override;

  // Asks the scheduler and its fetchers to end; each ends once the step in
  // hand is done, and none of them calls into the window any more.
  void Stop();
  // True once the scheduler and all its fetchers have ended.
  bool Finished() const;
  // True while the scheduler has no task in hand and none of its fetchers has
  // a job: nothing reaches the window before the next task.
  bool Idle() const { return FWaitingForTask && !FTaskPending && FPool.AllIdle(); }

 protected:
  void Execute() override;

 private:
  void WaitForTask();
  void RunTask(CataloguePictures& catalogue);
  // Hands each picture with a URL to a free fetcher, its end counted in
  // `tally`; stops early when WaitForFetcher finds none. Answers how many
  // were handed out.
  int HandOut(const std::vector<UncachedPicture>& pictures,
              const std::shared_ptr<FetchTally>& tally);
  // Waits until `handedOut` fetches have ended; false when a new task or a
  // stop came first.
  bool WaitForFetches(const FetchTally& tally, int handedOut);
  // A free fetcher for the next picture; nullptr when the hand-out must stop
  // (a new task, a stop, or no fetcher left).
  GetPicThread* WaitForFetcher();

  // The window steps; each does nothing once the scheduler is stopped.
  void Prepare();
  void OfferCurrent();
  void ShowLoading();
  void ShowDownloadsFailed();
  // On the main thread: the window still shows the task in hand.
  bool WindowShowsTask();

  MainWindowPort& FWindow;
  // The task in hand: taken from AssignTask, with table and levels replaced by
  // the window's selection in each preparation step. Used by the scheduler
  // thread and by its steps on the main thread while it waits for them.
  Task FWorking;
  std::string FCurrentFile;
  std::string FCurrentCaption;
  std::int32_t FCurrentRowId = 0;
  // FWorking.T2 at the last preparation step; matches no real category at first.
  std::string FLastPreparedT2 = "*************";
  std::atomic<bool> FWaitingForTask{false};
  std::atomic<bool> FFinished{false};
  FetcherPool FPool;
};

}  // namespace tessivar
