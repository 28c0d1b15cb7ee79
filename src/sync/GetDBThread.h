#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Thread.h"
#include "sync/HttpClient.h"
#include "sync/MainWindowPort.h"
#include "sync/WindowLink.h"

namespace tessivar {

// `path` with the extension of its file name replaced by `extension` (".td1"),
// or with `extension` appended when the file name has none. A dot in a folder
// name or at the start of the file name is not an extension.
std::string ReplaceFileExtension(const std::string& path, std::string_view extension);

// Fetches the catalogue of one block, puts it in place and tells the window
// that the block's catalogue has arrived. One per block with a catalogue URL,
// all running side by side; each frees itself when done. It reaches the
// window only through its link: once the link is cut its download ends as
// failed and the window hears nothing more.
class GetDBThread : public platform::Thread {
 public:
  // Creates the worker and starts it at once. `onFinished` runs on the worker
  // thread as its very last act, however the worker ended.
  static void Launch(std::shared_ptr<WindowLink> window, std::int32_t blockIndex, std::string url,
                     std::string catalogFile, HttpTimeouts timeouts = {},
                     std::function<void()> onFinished = {});
  // For a window that outlives the worker: a link that is never cut.
  static void Launch(MainWindowPort& window, std::int32_t blockIndex, std::string url,
                     std::string catalogFile, HttpTimeouts timeouts = {},
                     std::function<void()> onFinished = {});

  ~GetDBThread() override;

 protected:
  void Execute() override;

 private:
  GetDBThread(std::shared_ptr<WindowLink> window, std::int32_t blockIndex, std::string url,
              std::string catalogFile, HttpTimeouts timeouts, std::function<void()> onFinished);

  RevalidatedDownload DownloadCatalogue(const std::string& downloaded) const;
  void InstallCatalogue(const std::string& downloaded, const Validators& validators) const;
  void CatalogueArrived();

  std::string FUrl;
  std::string FFileName;
  std::int32_t FBlockIndex;

  const std::shared_ptr<WindowLink> FWindow;
  const HttpTimeouts FTimeouts;
  const std::function<void()> FOnFinished;
};

}  // namespace tessivar
