#include "sync/GetBtnImgThread.h"

#include <cstdio>
#include <utility>

#include "app/Environment.h"
#include "catalogue/CatalogueStatements.h"
#include "catalogue/PlainFileName.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "platform/ExceptionText.h"
#include "platform/FileExists.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/Synchronize.h"
#include "sync/CacheUse.h"
#include "sync/FileMoves.h"
#include "sync/FinishGuard.h"
#include "sync/Validators.h"

namespace tessivar {

std::string PreviewImageFileName(std::int32_t blockIndex, std::int32_t id, const std::string& url) {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "%d%d", blockIndex, id);
  std::string name = numbers + UrlFileName(url);
  if (IsPlainFileName(name)) return name;
  platform::LogWarning(platform::kSyncLog,
                       "preview image of " + url + " refused: not a plain file name");
  return "";
}

GetBtnImgThread::GetBtnImgThread(MainWindowPort& window, std::int32_t blockIndex,
                                 std::string catalogPath, HttpTimeouts timeouts,
                                 std::function<void()> onFinished)
    : platform::Thread(/*freeOnTerminate=*/false, platform::kSyncLog),
      FCatalogPath(std::move(catalogPath)),
      FBlockIndex(blockIndex),
      FWindow(window),
      FTimeouts(timeouts),
      FOnFinished(std::move(onFinished)) {}

// The worker uses the members below, so it must be gone before they are.
GetBtnImgThread::~GetBtnImgThread() {
  Stop();
  WaitFor();
}

void GetBtnImgThread::RestartPass() {
  FRestart = true;
  // A signal still pending already brings the worker round once more.
  if (!FPassEvent.IsSignalled()) FPassEvent.Set();
}

void GetBtnImgThread::Stop() {
  Terminate();
  FPassEvent.Set();
}

void GetBtnImgThread::Execute() {
  const FinishGuard finished(FFinished, FOnFinished);
  // Without a list there is nothing to show for this block in this run.
  if (!ReadList()) return;
  // A stop ends the download in hand as failed; the copy on disk stays.
  HttpClient http(FTimeouts, [this] { return Terminated(); });
  while (!Terminated()) {
    RunPass(http);
    if (Terminated()) return;
    WaitForNextPass();
  }
}

// The connection is held only while the list is read.
bool GetBtnImgThread::ReadList() {
  TSDatabase database;
  TSRecordset recordset(&database);
  if (!database.Open(FCatalogPath) || !recordset.Query(ButtonImagesStatement())) return false;
  if (recordset.RecordCount <= 0) return false;
  for (std::int32_t row = 0; row < recordset.RecordCount; ++row) {
    FUrls.push_back(recordset.FieldAsString("DURL"));
    FIds.push_back(recordset.FieldAsInteger("ID"));
    recordset.Next();
  }
  FCopySettled.assign(FIds.size(), false);
  recordset.Close();
  return true;
}

void GetBtnImgThread::RunPass(HttpClient& http) {
  std::size_t entry = 0;
  while (entry < FIds.size() && !Terminated()) {
    FCurrentId = FIds[entry];
    const std::string name = PreviewImageFileName(FBlockIndex, FCurrentId, FUrls[entry]);
    // An entry whose name would leave the cache folder is never fetched.
    if (name.empty()) {
      ++entry;
      continue;
    }
    FCurrentFile = CacheFolder + name;
    // The trim leaves the copy and its download alone while the entry is in hand.
    const CacheFileHold holdCopy(FCurrentFile);
    const CacheFileHold holdDownload(FCurrentFile + "~");
    if (CopySettled(entry)) {
      OfferImage();
    } else if (!FetchAndOffer(http, entry)) {
      ++entry;
      continue;
    }
    if (FRestart.exchange(false)) {
      entry = 0;
      continue;
    }
    if (!FGoOn) return;
    ++entry;
  }
}

// An error the window raises is passed on; for a cached image it ends the
// worker, so no further passes are made for the block.
void GetBtnImgThread::OfferImage() {
  MarkCacheFileUsed(FCurrentFile);
  platform::Synchronize([this] {
    // A stopped worker leaves the window alone: it may be going away.
    if (!Terminated()) FGoOn = FWindow.SetPreviewImage(FBlockIndex, FCurrentId, FCurrentFile);
  });
}

// A server that gave no validators gave no cheap way to ask about a copy: it
// is not asked at all, as it never was.
bool GetBtnImgThread::CopySettled(std::size_t entry) {
  if (!platform::FileExists(FCurrentFile)) return false;
  if (!FCopySettled[entry]) FCopySettled[entry] = ReadValidators(FCurrentFile).Empty();
  return FCopySettled[entry];
}

// False when the entry is done with: no copy is on disk after the request, or
// the window raised an error for the image. True when the pass checks for a
// restart and FGoOn next: the image was offered, or a restart came during the
// request and the image waits in the cache for the restarted pass. A copy
// kept through a failed request is offered all the same, so browsing goes on
// without the server.
bool GetBtnImgThread::FetchAndOffer(HttpClient& http, std::size_t entry) {
  FetchIntoCache(http, FUrls[entry]);
  // A missing copy is asked for again by the next pass; one on disk is not.
  FCopySettled[entry] = platform::FileExists(FCurrentFile);
  if (!FCopySettled[entry]) return false;
  if (FRestart) return true;
  try {
    OfferImage();
  } catch (...) {
    // The file stays in the cache; the pass goes on with the next entry.
    platform::LogWarning(platform::kSyncLog,
                         "preview image not offered: " + platform::CurrentExceptionText());
    return false;
  }
  return true;
}

// A damaged copy offers no validators and is fetched whole. A new body takes
// the copy's place by a rename; the old validators go before it and the new
// ones follow, so validators never describe another copy than the one in
// place. A 304 or a failed request leaves the copy as it was.
void GetBtnImgThread::FetchIntoCache(HttpClient& http, const std::string& url) {
  const std::string downloaded = FCurrentFile + "~";
  const RevalidatedDownload fetched =
      http.DownloadIfChanged(url, downloaded, ValidatorsOfWholePicture(FCurrentFile));
  if (fetched.result == Revalidation::Downloaded && ForgetValidators(FCurrentFile) &&
      RenameUntilMoved(downloaded, FCurrentFile))
    KeepValidators(FCurrentFile, fetched.validators);
  if (fetched.result == Revalidation::Downloaded) CacheFilesInUse().NoteAdded();
  // Nothing of a failed download stays: one per preview, up to the ceiling
  // each, would add up to a full disk.
  DeleteUntilGone(downloaded);
}

void GetBtnImgThread::WaitForNextPass() {
  // A signal left from a restart already taken mid-pass must not cause a
  // second pass. A restart or stop asked for while resetting signals again.
  if (!FRestart) {
    FPassEvent.Reset();
    if (FRestart || Terminated()) FPassEvent.Set();
  }
  FWaitingForPass = true;
  FPassEvent.Wait();
  FWaitingForPass = false;
  FRestart = false;
}

}  // namespace tessivar
