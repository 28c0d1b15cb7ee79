#include "sync/GetBlocksThread.h"

#include <utility>

#include "app/Environment.h"
#include "catalogue/DirectoryFile.h"
#include "platform/FileExists.h"
#include "sync/CacheUse.h"
#include "sync/FileMoves.h"
#include "sync/PackedFile.h"
#include "sync/Validators.h"

namespace tessivar {

void GetBlocksThread::Launch(std::shared_ptr<WindowLink> window, std::string directoryFile,
                             std::string url, UpdateStarter startUpdate, HttpTimeouts timeouts,
                             std::function<void()> onFinished) {
  (new GetBlocksThread(std::move(window), std::move(directoryFile), std::move(url),
                       std::move(startUpdate), timeouts, std::move(onFinished)))
      ->Start();
}

void GetBlocksThread::Launch(MainWindowPort& window, std::string directoryFile, std::string url,
                             UpdateStarter startUpdate, HttpTimeouts timeouts,
                             std::function<void()> onFinished) {
  Launch(std::make_shared<WindowLink>(window), std::move(directoryFile), std::move(url),
         std::move(startUpdate), timeouts, std::move(onFinished));
}

// The downloads end once the window has gone.
GetBlocksThread::GetBlocksThread(std::shared_ptr<WindowLink> window, std::string directoryFile,
                                 std::string url, UpdateStarter startUpdate, HttpTimeouts timeouts,
                                 std::function<void()> onFinished)
    : platform::Thread(/*freeOnTerminate=*/true, platform::kSyncLog),
      FUrl(std::move(url)),
      FFileName(std::move(directoryFile)),
      FWindow(std::move(window)),
      FStartUpdate(std::move(startUpdate)),
      FOnFinished(std::move(onFinished)),
      FHttp(timeouts, [link = FWindow.get()] { return link->IsCut(); }) {}

GetBlocksThread::~GetBlocksThread() {
  if (FOnFinished) FOnFinished();
}

void GetBlocksThread::Execute() {
  const MainWindowPort::DirectoryFileSource source = FetchDirectoryFile();
  TellDirectoryFileSource(source);
  // Without any directory file there is nothing to show or update this run.
  if (source == MainWindowPort::DirectoryFileSource::None) return;
  StartUpdate();
  BuildBlockBar();
  FetchBlockImages();
}

MainWindowPort::DirectoryFileSource GetBlocksThread::FetchDirectoryFile() {
  const std::string downloaded = FFileName + "~";
  const RevalidatedDownload fetched = FHttp.DownloadIfChanged(
      FUrl, downloaded, ValidatorsOfNonEmptyCopy(FFileName), kMaxDirectoryFileBytes);
  // Not modified: the directory file in place is current and used as it is.
  if (fetched.result == Revalidation::Downloaded)
    InstallDirectoryFile(downloaded, fetched.validators);
  // Nothing of a failed download stays to take up room until the next start.
  DeleteUntilGone(downloaded);
  using Source = MainWindowPort::DirectoryFileSource;
  if (!platform::FileExists(FFileName)) return Source::None;
  // A server that answered with a damaged file was reached all the same.
  return fetched.result == Revalidation::Failed ? Source::EarlierCopy : Source::Server;
}

// The window tells the user when the content is offline and tries again
// when there is none.
void GetBlocksThread::TellDirectoryFileSource(MainWindowPort::DirectoryFileSource source) {
  FWindow->Synchronize([source](MainWindowPort& window) { window.DirectoryFileFetched(source); });
}

// Unpacks beside the directory file and only then swaps it in, so a damaged
// download leaves the earlier directory file in use. The old validators go
// before the swap and the new ones follow it, so validators never describe
// another copy than the one in place.
void GetBlocksThread::InstallDirectoryFile(const std::string& downloaded,
                                           const Validators& validators) {
  const std::string unpacked = FFileName + "~unpacked";
  if (!UnpackFile(downloaded, unpacked, kMaxDirectoryFileBytes) || !ForgetValidators(FFileName) ||
      !ReplaceAtomically(unpacked, FFileName)) {
    DeleteUntilGone(unpacked);
    return;
  }
  KeepValidators(FFileName, validators);
}

// A step like the window's own: the update worker it starts reaches the
// window, so it must not start once the window is going.
void GetBlocksThread::StartUpdate() {
  if (FStartUpdate) FWindow->Synchronize([this](MainWindowPort&) { FStartUpdate(FFileName); });
}

void GetBlocksThread::BuildBlockBar() {
  FWindow->Synchronize([this](MainWindowPort& window) { window.BuildBlockBar(FFileName); });
}

void GetBlocksThread::FetchBlockImages() {
  const DirectoryFile directory(FFileName);
  const int num = directory.BlockBar().num;
  for (int n = 1; n <= num && !FWindow->IsCut(); ++n) {
    const BlockSection block = directory.Block(n);
    // No usable file name (missing, or one that would leave the cache folder):
    // the button keeps no picture.
    if (block.img.empty()) continue;
    FImagePath = CacheFolder + block.img;
    // The cache trim leaves the picture and its download alone until the bar has it.
    const CacheFileHold holdImage(FImagePath);
    const CacheFileHold holdDownload(FImagePath + "~~");
    const bool downloaded = DownloadBlockImage(block.murl);
    if (downloaded || platform::FileExists(FImagePath)) {
      MarkCacheFileUsed(FImagePath);
      FBlockIndex = n - 1;
      LoadBlockImage();
    }
  }
}

// Asked for again at every start, also over a cached copy: the server may
// have a newer picture under the same name. An unchanged one is not sent again.
bool GetBlocksThread::DownloadBlockImage(const std::string& url) {
  const std::string downloaded = FImagePath + "~~";
  const RevalidatedDownload fetched =
      FHttp.DownloadIfChanged(url, downloaded, ValidatorsOfWholePicture(FImagePath));
  if (fetched.result == Revalidation::NotModified) return true;
  const bool moved = fetched.result == Revalidation::Downloaded && ForgetValidators(FImagePath) &&
                     DeleteUntilGone(FImagePath) && RenameUntilMoved(downloaded, FImagePath);
  if (moved) {
    KeepValidators(FImagePath, fetched.validators);
    CacheFilesInUse().NoteAdded();
  }
  DeleteUntilGone(downloaded);
  return moved;
}

void GetBlocksThread::LoadBlockImage() {
  FWindow->Synchronize(
      [this](MainWindowPort& window) { window.LoadBlockImage(FBlockIndex, FImagePath); });
}

}  // namespace tessivar
