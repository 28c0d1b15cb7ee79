// The window's side of the picture schedule: the steps the scheduler and the
// picture fetchers run on the main thread.
#include <QImage>

#include "scene/TvxAniIndicator.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "sync/CacheUse.h"
#include "sync/ScheduleThread.h"
#include "ui/StatusBarPage.h"
#include "ui/UnitMain.h"
#include "ui/WorkerShutdown.h"

namespace tessivar {

Task TFormMain::CurrentSelection() {
  return {FCatalogFile, FCatalogTable, FSelectedT1, FSelectedT2, FSelectedT3};
}

void TFormMain::ClearPictures() {
  HorzImageListBox1->Clear();
  CacheFilesInUse().ClearShown(CacheUse::View::Strip);
  ImageViewer1->SetBitmap(QImage());
}

void TFormMain::ShowLoading() {
  if (!AniIndicator1->Enabled()) AniIndicator1->SetEnabled(true);
  if (!AniIndicator1->Visible()) AniIndicator1->SetVisible(true);
}

void TFormMain::ShowDownloadsFailed() {
  AniIndicator1->SetEnabled(false);
  AniIndicator1->SetVisible(false);
  // Pictures left from a category of the same name in another block are
  // still there to look at.
  if (HorzImageListBox1->Count() != 0) return;
  FStatusBar->ShowDownloadsFailed();
}

void TFormMain::StopScheduler::operator()(ScheduleThread* scheduler) const {
  scheduler->Stop();
  DeleteWhenEnded(scheduler);
}

}  // namespace tessivar
