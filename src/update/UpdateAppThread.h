#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "catalogue/DirectoryFile.h"
#include "platform/Thread.h"
#include "sync/HttpClient.h"
#include "update/UpdateSignature.h"
#include "update/UpdateWindowPort.h"

namespace tessivar {

struct UpdateOptions {
  // The wait before the thread starts its work, so the window's own start-up
  // goes first.
  std::chrono::milliseconds pause{2000};
  // Base64 of the update public key; empty: no program file is downloaded
  // or installed.
  std::string publicKey;
  HttpTimeouts timeouts;
  // Asked during the pause and the transfers (when set): once it answers
  // true the pause and any transfer end at once and the run takes no further
  // step.
  TransferStop stopped;
};

// Runs once per start, after the directory file is in place: copies the
// start-up values for the next run into the settings file, hands the window
// the status texts, downloads and shows the first picture, installs a newer
// updater and downloads a newer program file for the hand-over at the next
// start. Program files are installed only when their signature verifies. It
// frees itself when done; nobody keeps a reference to it.
class UpdateAppThread : public platform::Thread {
 public:
  // Creates the worker for the directory file at that path and starts it.
  // `onFinished` runs on the worker thread as its very last act.
  static void Launch(UpdateWindowPort& window, std::string directoryFile, UpdateOptions options,
                     std::function<void()> onFinished = {});

  ~UpdateAppThread() override;

 protected:
  void Execute() override;

 private:
  UpdateAppThread(UpdateWindowPort& window, std::string directoryFile, UpdateOptions options,
                  std::function<void()> onFinished);

  // Waits out the pause; false when a stop came first.
  bool PauseUnlessStopped() const;
  bool Stopped() const;
  void CopyStartupValues();
  void HandOverStatusTexts();
  void FetchFirstPicture();
  // False when its temporary file could not be created: the run ends there.
  bool InstallUpdater();
  void FetchNewProgram();
  // Downloads `url` into the temporary file `path` and checks `signature`
  // for it as offered in `section` as version `signature.ver`. A file whose
  // signature fails is deleted, and so is one whose download failed unless
  // `keepFailedDownload`.
  enum class Fetch { Verified, Failed, CannotCreate };
  Fetch FetchSigned(const std::string& url, const std::string& path, UpdateSection section,
                    const RecordedSignature& signature, bool keepFailedDownload);

  std::string FDirectoryFile;
  // Read once, at its first use, after the file was found on disk.
  const DirectoryFile FDirectory;
  std::vector<std::string> FStatusTexts;
  std::string FFirstPicFile;
  std::string FFirstPicCaption;

  UpdateWindowPort& FWindow;
  const UpdateOptions FOptions;
  const std::function<void()> FOnFinished;
  HttpClient FHttp;
};

}  // namespace tessivar
