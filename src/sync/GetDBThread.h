#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/CatalogueBounds.h"
#include "sync/HttpClient.h"
#include "sync/MainWindowPort.h"
#include "sync/WindowLink.h"

namespace tessivar {

class WorkQueue;

// `path` with the extension of its file name replaced by `extension` (".td1"),
// or with `extension` appended when the file name has none. A dot in a folder
// name or at the start of the file name is not an extension.
std::string ReplaceFileExtension(const std::string& path, std::string_view extension);

// How many catalogue downloads the window runs at once: a directory file may
// name a thousand blocks, and each download holds a connection, a file being
// written and the decoder's memory.
inline constexpr int kCatalogueDownloadsAtOnce = 4;

// Fetches the catalogue of one block, puts it in place and tells the window
// that the block's catalogue has arrived, in a step posted to the main
// thread: the worker does not wait for it. The window runs these as jobs of a
// queue with a few workers; each may also run on a thread of its own. It
// reaches the window only through its link: once the link is cut its download
// ends as failed and the window hears nothing more.
//
// A catalogue larger than `maxCatalogueBytes`, packed or unpacked, is
// refused, and so is one that is not plain data (CatalogueHoldsOnlyData):
// the earlier catalogue stays in use.
class GetDBThread {
 public:
  // Creates the worker and starts it at once on a thread of its own, which
  // frees itself. `onFinished` runs as the job's very last act, however the
  // worker ended: on that thread, or, when the catalogue arrived, on the main
  // thread once the arrival step has run or has been dropped.
  static void Launch(std::shared_ptr<WindowLink> window, std::int32_t blockIndex, std::string url,
                     std::string catalogFile, HttpTimeouts timeouts = {},
                     std::function<void()> onFinished = {},
                     std::uint64_t maxCatalogueBytes = kMaxCatalogueBytes);
  // For a window that outlives the worker: a link that is never cut.
  static void Launch(MainWindowPort& window, std::int32_t blockIndex, std::string url,
                     std::string catalogFile, HttpTimeouts timeouts = {},
                     std::function<void()> onFinished = {},
                     std::uint64_t maxCatalogueBytes = kMaxCatalogueBytes);
  // Queues the worker as a job of `queue`. `onFinished` runs as the job's very
  // last act, as above; for a job the queue drops unbegun (it was stopped),
  // where it is dropped.
  static void Queue(WorkQueue& queue, std::shared_ptr<WindowLink> window, std::int32_t blockIndex,
                    std::string url, std::string catalogFile,
                    std::function<void()> onFinished = {});

  ~GetDBThread();
  GetDBThread(const GetDBThread&) = delete;
  GetDBThread& operator=(const GetDBThread&) = delete;

  // The whole job with a client of its own.
  void Execute();

 private:
  GetDBThread(std::shared_ptr<WindowLink> window, std::int32_t blockIndex, std::string url,
              std::string catalogFile, HttpTimeouts timeouts, std::function<void()> onFinished,
              std::uint64_t maxCatalogueBytes);

  // The job with `http`, which may have fetched other catalogues before.
  void Execute(HttpClient& http);
  RevalidatedDownload DownloadCatalogue(HttpClient& http, const std::string& downloaded) const;
  void InstallCatalogue(const std::string& downloaded, const Validators& validators) const;
  void CatalogueArrived();

  std::string FUrl;
  std::string FFileName;
  std::int32_t FBlockIndex;

  const std::shared_ptr<WindowLink> FWindow;
  const HttpTimeouts FTimeouts;
  // Handed on to the arrival step when there is one.
  std::function<void()> FOnFinished;
  const std::uint64_t FMaxCatalogueBytes;
};

}  // namespace tessivar
