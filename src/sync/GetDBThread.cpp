#include "sync/GetDBThread.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "catalogue/CatalogueSchema.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "platform/FileExists.h"
#include "platform/Thread.h"
#include "sync/FileMoves.h"
#include "sync/LastAct.h"
#include "sync/PackedFile.h"
#include "sync/WorkQueue.h"

namespace tessivar {

std::string ReplaceFileExtension(const std::string& path, std::string_view extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

namespace {

// The file beside the catalogue that a step of its installation writes: the
// catalogue's name with `extension` in place of its own, or added to it when
// the catalogue already has that extension, so the step never writes into
// the catalogue itself.
std::string WorkFile(const std::string& catalogFile, std::string_view extension) {
  const std::string replaced = ReplaceFileExtension(catalogFile, extension);
  return replaced == catalogFile ? catalogFile + std::string(extension) : replaced;
}

// A catalogue that is plain data and whose picture table SQLite reads, both
// seen through one read-only connection.
bool CatalogueOpens(const std::string& catalogFile) {
  if (!platform::FileExists(catalogFile)) return false;
  TSDatabase database;
  if (!database.Open(catalogFile, TSDatabase::Access::ReadOnly) ||
      !CatalogueHoldsOnlyData(database, catalogFile))
    return false;
  TSRecordset recordset(&database);
  return recordset.Query("select ID from pic_new limit 1");
}

// The client a queue worker keeps from one catalogue to the next, so that a
// site's catalogues reuse its connections instead of each opening its own.
// A job for another window's link gets a client of its own, which stops with
// that link.
HttpClient& QueueWorkerClient(const std::shared_ptr<WindowLink>& window) {
  struct Held {
    std::shared_ptr<WindowLink> window;
    std::unique_ptr<HttpClient> client;
  };
  thread_local Held held;
  if (!held.client || held.window != window) {
    held.client.reset();
    held.client = std::make_unique<HttpClient>(HttpTimeouts{},
                                               [link = window.get()] { return link->IsCut(); });
    held.window = window;
  }
  return *held.client;
}

// The worker on a thread of its own.
class GetDBWorker final : public platform::Thread {
 public:
  explicit GetDBWorker(std::unique_ptr<GetDBThread> job)
      : platform::Thread(/*freeOnTerminate=*/true, platform::kSyncLog), job_(std::move(job)) {}

 protected:
  void Execute() override {
    job_->Execute();
    // The job's last act (its onFinished) runs while the thread still does.
    job_.reset();
  }

 private:
  std::unique_ptr<GetDBThread> job_;
};

}  // namespace

void GetDBThread::Launch(std::shared_ptr<WindowLink> window, std::int32_t blockIndex,
                         std::string url, std::string catalogFile, HttpTimeouts timeouts,
                         std::function<void()> onFinished, std::uint64_t maxCatalogueBytes) {
  std::unique_ptr<GetDBThread> job(new GetDBThread(std::move(window), blockIndex, std::move(url),
                                                   std::move(catalogFile), timeouts,
                                                   std::move(onFinished), maxCatalogueBytes));
  (new GetDBWorker(std::move(job)))->Start();
}

void GetDBThread::Launch(MainWindowPort& window, std::int32_t blockIndex, std::string url,
                         std::string catalogFile, HttpTimeouts timeouts,
                         std::function<void()> onFinished, std::uint64_t maxCatalogueBytes) {
  Launch(std::make_shared<WindowLink>(window), blockIndex, std::move(url), std::move(catalogFile),
         timeouts, std::move(onFinished), maxCatalogueBytes);
}

void GetDBThread::Queue(WorkQueue& queue, std::shared_ptr<WindowLink> window,
                        std::int32_t blockIndex, std::string url, std::string catalogFile,
                        std::function<void()> onFinished) {
  // Shared, as a queued job must be copyable; the queue holds the only copy.
  std::shared_ptr<GetDBThread> job(new GetDBThread(std::move(window), blockIndex, std::move(url),
                                                   std::move(catalogFile), {},
                                                   std::move(onFinished), kMaxCatalogueBytes));
  queue.Post([job = std::move(job)] { job->Execute(QueueWorkerClient(job->FWindow)); });
}

GetDBThread::GetDBThread(std::shared_ptr<WindowLink> window, std::int32_t blockIndex,
                         std::string url, std::string catalogFile, HttpTimeouts timeouts,
                         std::function<void()> onFinished, std::uint64_t maxCatalogueBytes)
    : FUrl(std::move(url)),
      FFileName(std::move(catalogFile)),
      FBlockIndex(blockIndex),
      FWindow(std::move(window)),
      FTimeouts(timeouts),
      FOnFinished(std::move(onFinished)),
      FMaxCatalogueBytes(maxCatalogueBytes) {}

GetDBThread::~GetDBThread() {
  if (FOnFinished) std::exchange(FOnFinished, {})();
}

// The client lives only for this one download, which ends once the window
// has gone.
void GetDBThread::Execute() {
  HttpClient http(FTimeouts, [link = FWindow.get()] { return link->IsCut(); });
  Execute(http);
}

void GetDBThread::Execute(HttpClient& http) {
  // Without a URL or a file name the block never becomes ready in this run. A
  // path that names only a folder (a block without `db`) has no file name.
  if (FUrl.empty() || std::filesystem::path(FFileName).filename().empty()) return;
  const std::string downloaded = WorkFile(FFileName, ".td1");
  const RevalidatedDownload fetched = DownloadCatalogue(http, downloaded);
  // Not modified: the catalogue in place is current and makes the block ready.
  if (fetched.result == Revalidation::Downloaded) InstallCatalogue(downloaded, fetched.validators);
  // Nothing of a failed download stays: each block's leftovers, up to the
  // ceiling each, would add up to a full disk.
  DeleteUntilGone(downloaded);
  // A fresh catalogue or the one of an earlier run: either makes the block ready.
  if (platform::FileExists(FFileName)) CatalogueArrived();
}

// Only a catalogue that opens is revalidated: a damaged one is fetched whole
// again.
RevalidatedDownload GetDBThread::DownloadCatalogue(HttpClient& http,
                                                   const std::string& downloaded) const {
  const Validators held = CatalogueOpens(FFileName) ? ReadValidators(FFileName) : Validators{};
  return http.DownloadIfChanged(FUrl, downloaded, held, FMaxCatalogueBytes);
}

// The unpacked catalogue replaces the old one in one step, so a damaged
// download or a failed move leaves the earlier catalogue in use. A rollback
// journal beside the catalogue was left by a write cut short (the program
// killed while it recorded a cached picture); it holds pages of the old
// catalogue, which SQLite would play into the new one at its first open, so
// it goes before the swap, never after it. So do the old validators; the new
// ones follow the swap, so they never describe another catalogue. A catalogue
// that is more than plain data is refused like a damaged one. The swap does
// not wait for the disk: a catalogue torn by a power cut fails the check that
// comes before its revalidation and is fetched whole again.
void GetDBThread::InstallCatalogue(const std::string& downloaded,
                                   const Validators& validators) const {
  const std::string unpacked = WorkFile(FFileName, ".td2");
  if (!UnpackFile(downloaded, unpacked, FMaxCatalogueBytes) || !CatalogueOpens(unpacked) ||
      !DeleteUntilGone(FFileName + "-journal") || !ForgetValidators(FFileName) ||
      !ReplaceAtomically(unpacked, FFileName, Durability::Refetchable)) {
    DeleteUntilGone(unpacked);
    return;
  }
  KeepValidators(FFileName, validators);
}

// The worker goes on with its next download at once. The job's last act
// rides on the step, so whoever counts the downloads still running counts
// this one until the block has become ready (or the window has gone).
void GetDBThread::CatalogueArrived() {
  const auto lastAct = std::make_shared<LastAct>(std::exchange(FOnFinished, {}));
  WindowLink::Post(
      FWindow, [blockIndex = FBlockIndex, catalogFile = FFileName, lastAct](
                   MainWindowPort& window) { window.CatalogueArrived(blockIndex, catalogFile); });
}

}  // namespace tessivar
