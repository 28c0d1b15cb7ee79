#include "update/UpdateAppThread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "app/Environment.h"
#include "app/Settings.h"
#include "app/Version.h"
#include "catalogue/ProgramFileNames.h"
#include "platform/FileExists.h"
#include "platform/FileNameCase.h"
#include "platform/IniFile.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/OwnFiles.h"
#include "platform/Synchronize.h"
#include "sync/FileMoves.h"
#include "sync/Validators.h"
#include "update/UpdateSignature.h"

namespace tessivar {

namespace {

// Creates the file empty, made anew; false when that cannot be done.
bool CreateEmpty(const std::string& path) {
  return platform::CreateNewFile(path).IsOpen();
}

// Deletes every other spelling of `name` in the folder, so that after the
// install only `keep` answers to it. False when one cannot be deleted.
bool DeleteOtherSpellings(const std::string& name, const std::string& keep) {
  for (const std::string& path : platform::SpellingsOf(AppFolder, name))
    if (path != keep && !DeleteUntilGone(path)) return false;
  return true;
}

}  // namespace

void UpdateAppThread::Launch(UpdateWindowPort& window, std::string directoryFile,
                             UpdateOptions options, std::function<void()> onFinished) {
  (new UpdateAppThread(window, std::move(directoryFile), std::move(options), std::move(onFinished)))
      ->Start();
}

UpdateAppThread::UpdateAppThread(UpdateWindowPort& window, std::string directoryFile,
                                 UpdateOptions options, std::function<void()> onFinished)
    : platform::Thread(/*freeOnTerminate=*/true, platform::kUpdateLog),
      FDirectoryFile(std::move(directoryFile)),
      FDirectory(FDirectoryFile),
      FWindow(window),
      FOptions(std::move(options)),
      FOnFinished(std::move(onFinished)),
      FHttp(FOptions.timeouts, FOptions.stopped) {}

UpdateAppThread::~UpdateAppThread() {
  if (FOnFinished) FOnFinished();
}

void UpdateAppThread::Execute() {
  if (!PauseUnlessStopped() || !platform::FileExists(FDirectoryFile)) return;
  try {
    CopyStartupValues();
    HandOverStatusTexts();
    FetchFirstPicture();
    // An installed program is updated by the package manager. A stopped
    // run's downloads fail at once; it takes none further.
    if (SelfUpdate() && !Stopped() && InstallUpdater() && !Stopped()) FetchNewProgram();
  } catch (const platform::IniWriteError& error) {
    // A settings file that cannot be written ends the run: nothing it would
    // record for the next start could be kept.
    platform::LogWarning(platform::kUpdateLog, std::string("update run ended: ") + error.what());
  }
}

bool UpdateAppThread::PauseUnlessStopped() const {
  const auto end = std::chrono::steady_clock::now() + FOptions.pause;
  while (!Stopped()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return true;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(left, kStopCheckInterval));
  }
  return false;
}

bool UpdateAppThread::Stopped() const {
  return FOptions.stopped && FOptions.stopped();
}

// Written also when the directory file lacks them: an empty value is what the
// next start then reads.
void UpdateAppThread::CopyStartupValues() {
  const FirstPictureSection first = FDirectory.FirstPicture();
  WriteServerPublished(first.name, first.text, FDirectory.NextDirectoryUrl());
}

void UpdateAppThread::HandOverStatusTexts() {
  FStatusTexts = FDirectory.StatusTexts();
  if (FStatusTexts.empty()) return;
  platform::Synchronize([this] { FWindow.AppendStatusTexts(FStatusTexts); });
}

// The picture arrives beside the shown one and replaces it only when whole,
// so a broken download never becomes the next start's first picture. An
// unchanged one is not sent again and is shown as after a download; the old
// validators go before the swap and the new ones follow it.
void UpdateAppThread::FetchFirstPicture() {
  const FirstPictureSection first = FDirectory.FirstPicture();
  FFirstPicCaption = first.text;
  // An empty name leaves no file to write the picture to; the directory file
  // gives an unsafe one, or one of the program's own files, as empty.
  if (first.url.empty() || first.downloadName.empty()) return;
  FFirstPicFile = DataFolder() + first.downloadName;
  const std::string downloaded = FFirstPicFile + "~";
  const RevalidatedDownload fetched =
      FHttp.DownloadIfChanged(first.url, downloaded, ValidatorsOfWholePicture(FFirstPicFile));
  const bool installed = fetched.result == Revalidation::Downloaded &&
                         ForgetValidators(FFirstPicFile) &&
                         ReplaceAtomically(downloaded, FFirstPicFile);
  if (installed) KeepValidators(FFirstPicFile, fetched.validators);
  DeleteUntilGone(downloaded);
  if (!installed && fetched.result != Revalidation::NotModified) return;
  platform::Synchronize([this] { FWindow.ShowPicture(FFirstPicFile, FFirstPicCaption); });
}

bool UpdateAppThread::InstallUpdater() {
  const UpdaterSection offered = FDirectory.Updater();
  // An updater recorded without the version its signature was checked for
  // (installed before signatures named one) would be refused at every
  // hand-over: it is fetched again as if none were installed.
  const int installed = ReadUpdaterVersion();
  const bool recordedWhole = ReadUpdaterSignature().ver == installed;
  if ((offered.ver <= installed && recordedWhole) || FOptions.publicKey.empty() ||
      offered.name.empty())
    return true;
  const std::string target = AppFolder + offered.name;
  const std::string downloaded = AppFolder + kUpdaterDownload;
  const RecordedSignature signature{offered.sig, offered.ver};
  switch (FetchSigned(offered.url, downloaded, UpdateSection::Update, signature,
                      /*keepFailedDownload=*/false)) {
    case Fetch::CannotCreate:
      return false;
    case Fetch::Failed:
      return true;
    case Fetch::Verified:
      break;
  }
  ::chmod(downloaded.c_str(), 0755);
  // The version is recorded only once the updater is in place: a failed
  // install is tried again at the next start.
  if (!DeleteOtherSpellings(kUpdaterFile, target) || !ReplaceAtomically(downloaded, target)) {
    DeleteUntilGone(downloaded);
    return true;
  }
  WriteUpdaterSignature(signature);
  WriteUpdaterVersion(offered.verToRecord);
  return true;
}

// No version is recorded: while the server offers a newer program than this
// one, every start fetches it again.
void UpdateAppThread::FetchNewProgram() {
  const AppSection offered = FDirectory.App();
  if (offered.ver <= AppVersion || FOptions.publicKey.empty()) return;
  const std::string target = AppFolder + kNewProgramFile;
  const std::string downloaded = AppFolder + kNewProgramDownload;
  const RecordedSignature signature{offered.sig, offered.ver};
  // A failed download stays until the next one replaces it.
  if (FetchSigned(offered.url, downloaded, UpdateSection::App, signature,
                  /*keepFailedDownload=*/true) != Fetch::Verified)
    return;
  if (!DeleteOtherSpellings(kNewProgramFile, target) || !ReplaceAtomically(downloaded, target)) {
    DeleteUntilGone(downloaded);
    return;
  }
  WriteNewProgramSignature(signature);
}

UpdateAppThread::Fetch UpdateAppThread::FetchSigned(const std::string& url, const std::string& path,
                                                    UpdateSection section,
                                                    const RecordedSignature& signature,
                                                    bool keepFailedDownload) {
  if (!CreateEmpty(path)) return Fetch::CannotCreate;
  if (!FHttp.Download(url, path, kMaxProgramFileBytes)) {
    if (!keepFailedDownload) DeleteUntilGone(path);
    return Fetch::Failed;
  }
  // Code that the update key did not sign for this role and version is never
  // installed.
  if (!VerifyUpdateSignature(path, section, signature.ver, signature.sig, FOptions.publicKey)) {
    platform::LogWarning(platform::kUpdateLog, url + " refused: its signature does not verify");
    DeleteUntilGone(path);
    return Fetch::Failed;
  }
  return Fetch::Verified;
}

}  // namespace tessivar
