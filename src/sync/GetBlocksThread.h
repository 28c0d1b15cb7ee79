#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Thread.h"
#include "sync/HttpClient.h"
#include "sync/MainWindowPort.h"
#include "sync/WindowLink.h"

namespace tessivar {

// The first worker of every run: fetches the directory file and puts it in
// place, starts the update worker, has the window build the block bar, then
// fetches every block's button picture into the cache folder and hands each to
// the window. It frees itself when done; nobody keeps a reference to it. It
// reaches the window only through its link: once the link is cut its
// download ends as failed and it takes no further step.
class GetBlocksThread : public platform::Thread {
 public:
  // Starts the update worker for the directory file now in place.
  using UpdateStarter = std::function<void(const std::string& directoryFile)>;

  // Creates the worker and starts it at once. `onFinished` runs on the worker
  // thread as its very last act, however the worker ended, so a caller can
  // learn that it is gone without keeping a reference.
  static void Launch(std::shared_ptr<WindowLink> window, std::string directoryFile, std::string url,
                     UpdateStarter startUpdate = {}, HttpTimeouts timeouts = {},
                     std::function<void()> onFinished = {});
  // For a window that outlives the worker: a link that is never cut.
  static void Launch(MainWindowPort& window, std::string directoryFile, std::string url,
                     UpdateStarter startUpdate = {}, HttpTimeouts timeouts = {},
                     std::function<void()> onFinished = {});

  ~GetBlocksThread() override;

 protected:
  void Execute() override;

 private:
  GetBlocksThread(std::shared_ptr<WindowLink> window, std::string directoryFile, std::string url,
                  UpdateStarter startUpdate, HttpTimeouts timeouts,
                  std::function<void()> onFinished);

  // Puts the directory file in place, a fresh one where the server has it,
  // and answers where the one in place came from.
  MainWindowPort::DirectoryFileSource FetchDirectoryFile();
  void TellDirectoryFileSource(MainWindowPort::DirectoryFileSource source);
  void InstallDirectoryFile(const std::string& downloaded, const Validators& validators);
  void StartUpdate();
  void BuildBlockBar();
  void FetchBlockImages();
  bool DownloadBlockImage(const std::string& url);
  void LoadBlockImage();

  std::string FUrl;
  std::string FFileName;
  std::int32_t FBlockIndex = 0;
  std::string FImagePath;

  const std::shared_ptr<WindowLink> FWindow;
  const UpdateStarter FStartUpdate;
  const std::function<void()> FOnFinished;
  HttpClient FHttp;
};

}  // namespace tessivar
