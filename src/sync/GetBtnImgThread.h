#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Thread.h"
#include "sync/HttpClient.h"
#include "sync/MainWindowPort.h"

namespace tessivar {

// Cache file name of one preview image: the block index, the row's ID and the
// last segment of its URL, run together ("057a.jpg"); "" when that is not a
// plain file name, so a server cannot steer the write out of the cache folder.
std::string PreviewImageFileName(std::int32_t blockIndex, std::int32_t id, const std::string& url);

// Fetches the preview images of one block into the cache folder and hands
// each to the window. Reads the block's list once, then makes a pass over it
// at start and another each time RestartPass asks, so a freshly built grid
// receives all its images again. A cached image that keeps the validators the
// server gave with it is revalidated by the first pass that reaches it in a
// run; one without them is offered without a request. Owned by the window
// for the rest of the run.
class GetBtnImgThread : public platform::Thread {
 public:
  // Call Start once constructed. `onFinished` runs on the worker thread as
  // its last act, however it ended.
  GetBtnImgThread(MainWindowPort& window, std::int32_t blockIndex, std::string catalogPath,
                  HttpTimeouts timeouts = {}, std::function<void()> onFinished = {});
  // Stops the worker and waits for it.
  ~GetBtnImgThread() override;

  // Main thread: a new pass from the first entry, once the entry in hand is
  // done. Several requests before the worker gets to it make one pass.
  void RestartPass();

  // Asks the worker to end and wakes it; a download in hand ends at once, as
  // failed, and any other step once it is done. Join it with WaitFor (or the
  // destructor).
  void Stop();
  // True once Execute has returned.
  bool Finished() const { return FFinished; }
  // True while the worker has finished a pass and waits for the next one.
  bool WaitingForPass() const { return FWaitingForPass; }

 protected:
  void Execute() override;

 private:
  bool ReadList();
  void RunPass(HttpClient& http);
  // Hands the entry at FCurrentId / FCurrentFile to the window; sets FGoOn.
  void OfferImage();
  // True when the copy of the entry at FCurrentFile is offered without a
  // request: asked about once this run already, or keeping no validators.
  bool CopySettled(std::size_t entry);
  bool FetchAndOffer(HttpClient& http, std::size_t entry);
  void FetchIntoCache(HttpClient& http, const std::string& url);
  void WaitForNextPass();

  platform::Event FPassEvent{platform::Event::Mode::AutoReset};
  std::string FCatalogPath;
  // Written by the main thread (RestartPass) and the worker.
  std::atomic<bool> FRestart{false};
  bool FGoOn = false;
  std::int32_t FBlockIndex;
  std::int32_t FCurrentId = 0;
  std::string FCurrentFile;
  std::vector<std::int32_t> FIds;
  std::vector<std::string> FUrls;
  // Per entry: its copy needs no request for the rest of the run.
  std::vector<bool> FCopySettled;

  MainWindowPort& FWindow;
  const HttpTimeouts FTimeouts;
  const std::function<void()> FOnFinished;
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FWaitingForPass{false};
};

}  // namespace tessivar
