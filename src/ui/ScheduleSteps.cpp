// The window's side of the picture schedule: the steps the scheduler and the
// picture fetchers run on the main thread.
#include "sync/ScheduleThread.h"
#include "ui/UnitMain.h"
#include "ui/ViewerPage.h"
#include "ui/WorkerShutdown.h"

namespace tessivar {

Task TFormMain::CurrentSelection() {
  return {FCatalogFile, FCatalogTable, FSelectedT1, FSelectedT2, FSelectedT3};
}

void TFormMain::ClearPictures() {
  FViewerPage->ClearPictures();
}

void TFormMain::AddStripPicture(const std::string& caption, const std::string& path,
                                std::int32_t rowId) {
  FViewerPage->AddStripPicture(caption, path, rowId);
}

void TFormMain::ShowLoading() {
  FViewerPage->ShowLoading();
}

void TFormMain::ShowDownloadsFailed() {
  FViewerPage->ShowDownloadsFailed();
}

void TFormMain::StopScheduler::operator()(ScheduleThread* scheduler) const {
  scheduler->Stop();
  DeleteWhenEnded(scheduler);
}

}  // namespace tessivar
