// The window's side of the directory-file download: the tries while the
// content server cannot be reached (what the status bar says meanwhile is the
// bar's own).
#include <QTimer>

#include "ui/StatusBarPage.h"
#include "ui/UnitMain.h"

namespace tessivar {

void TFormMain::StartDirectoryDownload(const std::string& url) {
  FDirectoryUrl = url;
  if (workers.startDirectoryDownload) workers.startDirectoryDownload(FDirectoryFile, url);
}

void TFormMain::DirectoryFileFetched(DirectoryFileSource source) {
  FStatusBar->DirectoryFileFetched(source);
  if (source == DirectoryFileSource::None) ScheduleDirectoryRetry();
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
