// The window's side of the directory-file download: what the status bar says
// while the content server cannot be reached, and the tries until it can.
#include <QString>
#include <QTimer>

#include "scene/TvxText.h"
#include "ui/MainFormSystem.h"
#include "ui/OfflineStatus.h"
#include "ui/UnitMain.h"

namespace tessivar {

void TFormMain::StartDirectoryDownload(const std::string& url) {
  FDirectoryUrl = url;
  if (Workers.StartDirectoryDownload) Workers.StartDirectoryDownload(FDirectoryFile, url);
}

void TFormMain::DirectoryFileFetched(DirectoryFileSource source) {
  switch (source) {
    case DirectoryFileSource::Server:
      // The content is there: the word that the window keeps trying goes,
      // unless a newer text has taken its place.
      if (const auto restored = FRetryStatus.End(StatusText->Text()))
        StatusText->SetText(*restored);
      return;
    case DirectoryFileSource::EarlierCopy:
      // The run goes on with what it has; no try would change it.
      ShowStatusOutOfTurn(kShowingEarlierContent.toString());
      return;
    case DirectoryFileSource::None: {
      const QString retrying = kRetryingContentServer.toString();
      const QString replaced = StatusText->Text();
      ShowStatusOutOfTurn(retrying);
      FRetryStatus.Shown(retrying, replaced, CurrentMainFormSystem().TickCount());
      ScheduleDirectoryRetry();
      return;
    }
  }
}

// The pause runs on the window's own timer: the worker that failed only
// reports and ends, and each try is a new worker.
void TFormMain::ScheduleDirectoryRetry() {
  if (FDirectoryRetryTimer == nullptr) {
    FDirectoryRetryTimer = new QTimer(this);
    FDirectoryRetryTimer->setSingleShot(true);
    connect(FDirectoryRetryTimer, &QTimer::timeout, this,
            [this] { StartDirectoryDownload(FDirectoryUrl); });
  }
  FDirectoryRetryTimer->start(FDirectoryRetry.NextPause());
}

}  // namespace tessivar
