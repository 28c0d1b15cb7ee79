#include "sync/PreviewPass.h"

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

PreviewPass::PreviewPass(MainWindowPort& window, std::int32_t blockIndex, std::string catalogPath)
    : window_(window), blockIndex_(blockIndex), catalogPath_(std::move(catalogPath)) {}

PreviewPass::Progress PreviewPass::Resume(HttpClient& http, const std::function<bool()>& stopped,
                                          const std::function<bool()>& pause) {
  if (!listRead_) {
    listRead_ = true;
    ReadList();
  }
  if (ids_.empty()) return Progress::NoList;
  while (nextEntry_ < ids_.size() && !stopped()) {
    const bool handedOver = HandOver(http, nextEntry_, stopped);
    if (handedOver && TakeRestart()) {
      nextEntry_ = 0;
    } else if (handedOver && !goOn_) {
      break;
    } else {
      ++nextEntry_;
    }
    if (nextEntry_ < ids_.size() && pause()) return Progress::Paused;
  }
  nextEntry_ = 0;
  return Progress::Done;
}

// The connection is held only while the list is read. A missing or empty
// list leaves the block without previews.
void PreviewPass::ReadList() {
  TSDatabase database;
  TSRecordset recordset(&database);
  if (!database.Open(catalogPath_) || !recordset.Query(ButtonImagesStatement())) return;
  for (std::int32_t row = 0; row < recordset.RecordCount; ++row) {
    urls_.push_back(recordset.FieldAsString("DURL"));
    ids_.push_back(recordset.FieldAsInteger("ID"));
    recordset.Next();
  }
  copySettled_.assign(ids_.size(), false);
  recordset.Close();
}

// An entry whose name would leave the cache folder is never fetched.
bool PreviewPass::HandOver(HttpClient& http, std::size_t entry,
                           const std::function<bool()>& stopped) {
  currentId_ = ids_[entry];
  const std::string name = PreviewImageFileName(blockIndex_, currentId_, urls_[entry]);
  if (name.empty()) return false;
  currentFile_ = CacheFolder + name;
  // The trim leaves the copy and its download alone while the entry is in hand.
  const CacheFileHold holdCopy(currentFile_);
  const CacheFileHold holdDownload(currentFile_ + "~");
  if (!CopySettled(entry)) return FetchAndOffer(http, entry, stopped);
  OfferImage(stopped);
  return true;
}

void PreviewPass::OfferImage(const std::function<bool()>& stopped) {
  MarkCacheFileUsed(currentFile_);
  platform::Synchronize([&] {
    // A stopped pass leaves the window alone: it may be going away.
    if (!stopped()) goOn_ = window_.SetPreviewImage(blockIndex_, currentId_, currentFile_);
  });
}

// A server that gave no validators gave no cheap way to ask about a copy: it
// is not asked at all, as it never was.
bool PreviewPass::CopySettled(std::size_t entry) {
  if (!platform::FileExists(currentFile_)) return false;
  if (!copySettled_[entry]) copySettled_[entry] = ReadValidators(currentFile_).Empty();
  return copySettled_[entry];
}

// False when the entry is done with: no copy is on disk after the request, or
// the window raised an error for the image. True when the image was offered,
// or a restart came during the request and the image waits in the cache for
// the restarted pass. A copy kept through a failed request is offered all the
// same, so browsing goes on without the server.
bool PreviewPass::FetchAndOffer(HttpClient& http, std::size_t entry,
                                const std::function<bool()>& stopped) {
  FetchIntoCache(http, urls_[entry]);
  // A missing copy is asked for again by the next pass; one on disk is not.
  copySettled_[entry] = platform::FileExists(currentFile_);
  if (!copySettled_[entry]) return false;
  if (restart_) return true;
  try {
    OfferImage(stopped);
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
void PreviewPass::FetchIntoCache(HttpClient& http, const std::string& url) {
  const std::string downloaded = currentFile_ + "~";
  const RevalidatedDownload fetched =
      http.DownloadIfChanged(url, downloaded, ValidatorsOfWholePicture(currentFile_));
  if (fetched.result == Revalidation::Downloaded && ForgetValidators(currentFile_) &&
      RenameUntilMoved(downloaded, currentFile_))
    KeepValidators(currentFile_, fetched.validators);
  if (fetched.result == Revalidation::Downloaded) CacheFilesInUse().NoteAdded();
  // Nothing of a failed download stays: one per preview, up to the ceiling
  // each, would add up to a full disk.
  DeleteUntilGone(downloaded);
}

}  // namespace tessivar
