#include "ui/UnitMain.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <optional>

#include "app/Environment.h"
#include "app/Settings.h"
#include "catalogue/ProgramFileNames.h"
#include "net/UdpClientThread.h"
#include "platform/IniFile.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"
#include "sync/CacheTrimThread.h"
#include "sync/CacheUse.h"
#include "sync/ScheduleThread.h"
#include "ui/BlockBarPage.h"
#include "ui/IdleHook.h"
#include "ui/KeyboardFocus.h"
#include "ui/MainFormSystem.h"
#include "ui/StatusBarPage.h"
#include "ui/TImageDBPreview.h"
#include "ui/UiLog.h"
#include "ui/ViewerPage.h"
#include "ui/WindowPlacement.h"
#include "ui/WorkerShutdown.h"
#include "update/PendingUpdate.h"

namespace tessivar {

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent)
    : QWidget(parent), FHeartbeat([] { return CurrentMainFormSystem().tickCount(); }) {
  static_cast<MainFormDesign&>(*this) = BuildMainFormDesign(*this);
  FBlockBarPage = std::make_unique<BlockBarPage>(
      BlockBarPageControls{TopToolPanel, Button4, BtnAddLocalPic},
      static_cast<BlockBarPageHost&>(*this), ContentPort(), FWorkerLink);
  FStatusBar = std::make_unique<StatusBarPage>(*StatusText,
                                               [] { return CurrentMainFormSystem().tickCount(); });
  FViewerPage =
      std::make_unique<ViewerPage>(ViewerControlsOf(*this), static_cast<ViewerPageHost&>(*this));
  if (!CompositorPlacesWindows()) move(screen()->availableGeometry().center() - rect().center());
  ConnectHandlers();
  ConnectKeyboard();
  workers.assignScheduleTask = [this](const std::string& catalogFile, const std::string& table,
                                      const std::string& t1, const std::string& t2,
                                      const std::string& t3) {
    if (FScheduler) FScheduler->AssignTask(catalogFile, table, t1, t2, t3);
  };
  FormCreate();
  // Only now: the update notice's own loop must not start the idle work.
  FIdle = new IdleHook([this] { ApplicationEvents1Idle(); }, this);
}

// All workers are gone before any member: the block bar's button-image
// workers and catalogue queue, the scheduler, its fetchers, the message
// client and the cache trim are joined; the self-freeing downloads find the
// link cut and end on their own without touching the window. The preview
// grid goes before the scene that holds its cells.
TFormMain::~TFormMain() {
  StopWorkers();
  JoinWorkers(ShutdownDeadline());
  // Nothing this window showed is in use any more.
  CacheFilesInUse().ClearShown(CacheUse::View::Strip);
  CacheFilesInUse().ClearShown(CacheUse::View::Grid);
}

void TFormMain::StopWorkers() {
  FWorkerLink->Cut();
  FBlockBarPage->StopWorkers();
  if (FScheduler) FScheduler->Stop();
  if (FUdpClient) FUdpClient->Stop();
  if (FCacheTrim) FCacheTrim->Stop();
}

bool TFormMain::JoinWorkers(const ShutdownDeadline& deadline) {
  bool allEnded = FBlockBarPage->JoinWorkers(deadline);
  allEnded = JoinStopped(FScheduler, deadline) && allEnded;
  allEnded = JoinStopped(FUdpClient, deadline) && allEnded;
  allEnded = JoinStopped(FCacheTrim, deadline) && allEnded;
  return allEnded;
}

void TFormMain::StopCacheTrim::operator()(CacheTrimThread* trim) const {
  trim->Stop();
  DeleteWhenEnded(trim);
}

void TFormMain::FormCreate() {
  FDirectoryFile = DataFolder() + "df.rar";
  InitView();
  HandOverToPendingUpdate();
  // A window about to close for the update takes no drops.
  if (!FQuitForUpdate) AcceptDroppedFiles();
}

void TFormMain::InitView() {
  // The name, never a display name: Qt appends a display name to every
  // window title that differs from it, and each title must read as designed.
  QApplication::setApplicationName(QStringLiteral("Tessivar"));
  setWindowTitle(QStringLiteral("Tessivar"));
  TextGuid->SetText(QString());
  StatusText->SetText(QString());
  FPreview =
      std::make_unique<TImageDBPreview>(static_cast<PreviewGridHost&>(*this), GUIObjectLayerImage);
  ScrollArrowLeft1->SetOpacity(0);
  ScrollArrowRight1->SetOpacity(0);
}

// A new version waits next to the updater: tell the user, start the updater
// and close at the first idle.
void TFormMain::HandOverToPendingUpdate() {
  // An installed program is updated by the package manager.
  if (!SelfUpdate()) return;
  const std::optional<PendingUpdate> update = FindPendingUpdate(UpdatePublicKey);
  if (!update) return;
  const MainFormSystem& system = CurrentMainFormSystem();
  system.showUpdateNotice();
  qCInfo(lcUi) << "handing over to the updater" << update->updater.c_str() << "for"
               << update->newProgram.c_str();
  // Nothing to do when the updater does not start: the window closes all the same.
  if (!system.launchDetached(update->updater, {kNewProgramFile}, AppFolder))
    qCWarning(lcUi) << "the updater did not start";
  FQuitForUpdate = true;
}

void TFormMain::RunStartup() {
  const std::string url = ReadDirectoryUrl();
  // Content switched off: nothing runs and the window keeps its designed size.
  if (url.empty()) return;
  // Shown at once, before any worker can reach the window.
  if (const std::optional<FirstPicture> first = ReadFirstPicture();
      first && FStartPictures.files.isEmpty()) {
    ShowPicture(first->file, first->caption);
  }
  StartDirectoryDownload(url);
  if (workers.startScheduler) FScheduler.reset(workers.startScheduler());
  if (workers.startMessageClient) FUdpClient.reset(workers.startMessageClient());
  if (workers.startCacheTrim) FCacheTrim.reset(workers.startCacheTrim());

  const QSize screenSize = screen()->geometry().size();
  const WindowGeometry geometry = ReadWindowGeometry(screenSize.width(), screenSize.height());
  FStartMaximised = geometry.maximised;
  resize(geometry.width, geometry.height);
  if (FStartMaximised) setWindowState(windowState() | Qt::WindowMaximized);
  tmr1->start();
}

bool TFormMain::SetPreviewImage(int blockIndex, std::int32_t id, const std::string& imagePath) {
  if (blockIndex != FCurrentBlock) return true;
  CacheFilesInUse().AddShown(CacheUse::View::Grid, imagePath);
  FPreview->SetImage(id, imagePath);
  return true;
}

void TFormMain::ApplicationEvents1Idle() {
  if (FFirstIdle) {
    FFirstIdle = false;
    RunStartup();
    if (!FStartPictures.files.isEmpty())
      FViewerPage->BrowseLocalPictures(std::exchange(FStartPictures, {}));
  }
  if (FQuitForUpdate) {
    QuitPath();
    return;
  }
  if (FLayoutDirty) {
    FLayoutDirty = false;
    FViewerPage->ArrangeViewer();
  }
  if (FUdpClient != nullptr) PumpHeartbeat();
}

void TFormMain::QuitPath() {
  // The window closes once; later idles have nothing more to do here.
  FIdle->Stop();
  CurrentMainFormSystem().sleep(std::chrono::milliseconds(500));
  try {
    WriteWindowGeometry(width(), height(), isMaximized());
  } catch (const platform::IniWriteError& error) {
    // A locked or read-only settings file: the window closes all the same.
    qCWarning(lcUi) << "window size not kept:" << error.what();
  }
  close();
  // Closing the main window ends the program, but Qt does not count a window
  // that the exit button had already hidden as the last one closing.
  if (QGuiApplication::quitOnLastWindowClosed()) QCoreApplication::quit();
}

void TFormMain::PumpHeartbeat() {
  if (!FHeartbeat.Due()) return;
  if (workers.sendHeartbeat) workers.sendHeartbeat(HeartbeatText(FSelectedT1));
}

void TFormMain::EndPassingStatus() {
  FStatusBar->EndPassingStatus();
}

void TFormMain::tmr1Timer() {
  // The rotation's clock starts at the first tick, before the caption panel's
  // animation; the bar's texts change after it, which may have let other
  // ticks run.
  FStatusBar->StartRotation();
  FViewerPage->HideCaptionWhenDue();
  FStatusBar->Tick();
}

}  // namespace tessivar
#include <utility>
