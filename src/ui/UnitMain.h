#pragma once

#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/MessageWindowPort.h"
#include "sync/MainWindowPort.h"
#include "sync/WindowLink.h"
#include "ui/BlockBarPageHost.h"
#include "ui/DirectoryRetry.h"
#include "ui/HeartbeatPump.h"
#include "ui/LocalPictureSelection.h"
#include "ui/MainFormDesign.h"
#include "ui/MainFormSystem.h"
#include "ui/PreviewGridHost.h"
#include "ui/ViewerPageHost.h"
#include "update/UpdateWindowPort.h"

class QTimer;

namespace tessivar {

class BlockBarPage;
class IdleHook;
class KeyboardFocus;
class StatusBarPage;
class TvxFlashPlayer;
class ViewerPage;

// Workers and views the window refers to but does not own.
class CacheTrimThread;
class ScheduleThread;
class ShutdownDeadline;
class TImageDBPreview;
class UdpClientThread;

// How the window starts its workers and reaches the message client. Each is
// optional: one that is not set is not started (or not called).
struct MainFormWorkers {
  // The directory-file download for (directory file path, URL); frees itself.
  std::function<void(const std::string& directoryFile, const std::string& url)>
      startDirectoryDownload;
  // The picture scheduler; the window owns what it answers.
  std::function<ScheduleThread*()> startScheduler;
  // The message client; the window owns what it answers.
  std::function<UdpClientThread*()> startMessageClient;
  // The cache folder's trim; the window owns what it answers.
  std::function<CacheTrimThread*()> startCacheTrim;
  // The message client's send of a heartbeat text, and its logout (through
  // the client the window holds).
  std::function<void(const std::string& text)> sendHeartbeat;
  std::function<void()> logout;
  // Hands the scheduler the pictures of a category to fetch: (catalogue file,
  // table, T1, T2, T3). The window sets it to its own scheduler's AssignTask.
  std::function<void(const std::string& catalogFile, const std::string& table,
                     const std::string& t1, const std::string& t2, const std::string& t3)>
      assignScheduleTask;
};

// The program's one main window: borderless, drawn entirely by its scene. It
// builds the designed controls, hands them to its pages (the block bar, the
// viewer, the status bar; the category grid) and stands between the pages
// and the workers, whose ports it implements and forwards.
class TFormMain : public QWidget,
                  private MainWindowPort,
                  private MessageWindowPort,
                  private UpdateWindowPort,
                  private PreviewGridHost,
                  private MainFormDesign,
                  private BlockBarPageHost,
                  private ViewerPageHost {
  Q_OBJECT
  // Tests look at the controls and the state through it.
  friend class TFormMainProbe;

 public:
  explicit TFormMain(QWidget* parent = nullptr);
  // Stops and joins the workers as below, against a deadline of its own
  // unless they were joined before.
  ~TFormMain() override;

  // The window's shutdown, in two halves. The first tells every worker to
  // stop and cuts the self-freeing workers' link: from here on no worker
  // reaches the window. The second waits for them all against the one
  // deadline and lets go of them; false when one was still running at the
  // deadline (it is left to end on its own).
  void StopWorkers();
  bool JoinWorkers(const ShutdownDeadline& deadline);

  // Opens paths given to the program (on its command line or by a second
  // start) in the viewer's strip, as the add button opens a folder; those
  // that give no picture are named in the status bar and the log.
  void OpenLocalPaths(const QStringList& paths);

  // Shows the About box modally; the process entry sets it.
  std::function<void()> showAbout;
  MainFormWorkers workers;

  // The window as the workers reach it: the content workers, the message
  // client and the update thread.
  MainWindowPort& ContentPort() { return *this; }
  MessageWindowPort& MessagePort() { return *this; }
  UpdateWindowPort& UpdatePort() { return *this; }
  // The message client started by the start-up; nullptr before it (or when
  // none was started).
  UdpClientThread* MessageClient() const { return FUdpClient.get(); }
  // What the self-freeing workers reach the window through; cut as it goes.
  const std::shared_ptr<WindowLink>& WorkerLink() const { return FWorkerLink; }

 private:
  // Frame and idle handlers.
  void ApplicationEvents1Idle();
  // A left press on the top panel moves the window; a second one soon after
  // and close by is a double click, which maximises or restores. Told apart
  // here: once the window system has the pointer for the move, the toolkit
  // no longer sees the second click as a double click.
  void TopToolPanelMouseDown(Qt::MouseButton button, QPointF position);
  void FormResize() override;
  void BtnMaxMinClick();
  void BtnMinClick();
  void BtnExitClick();
  void TextLogoClick();
  void Button4Click();

  // The block bar's steps the workers call (synchronised), handed to the bar.
  void BuildBlockBar(const std::string& directoryFile) override;
  void LoadBlockImage(int blockIndex, const std::string& imagePath) override;
  void CatalogueArrived(int blockIndex, const std::string& catalogFile) override;

  // Puts a preview image into the open grid; an image of another block is
  // dropped. Always true: the block's preview pass goes on.
  bool SetPreviewImage(int blockIndex, std::int32_t id, const std::string& imagePath) override;

  // The picture schedule's steps (synchronised).
  Task CurrentSelection() override;
  void ClearPictures() override;
  void AddStripPicture(const std::string& caption, const std::string& path,
                       std::int32_t rowId) override;
  void ShowLoading() override;
  void ShowDownloadsFailed() override;

  // The preview grid's requests.
  std::string OpenBlockName() const override;
  void CategoryChosen(const std::string& category) override;
  void ShowCategoryPictures() override;
  void CategoryShown() override;

  // News from the message server, shown in the status bar out of turn.
  void ShowNews(const std::string& text) override;

  // The update thread's status texts, shown in turn from the next tick on.
  void AppendStatusTexts(const std::vector<std::string>& texts) override;

  // The guide text, sized to what it draws.
  void SetGuideText(const QString& text) override;

  // Back from the viewer to the grid of the open block, as it was last built.
  void BtnReturnClick();

  // The viewer shows one picture with no strip while no block has been opened
  // (the start-up picture).
  void ShowPicture(const std::string& path, const std::string& caption) override;
  // Hides the caption panel when its time is up and turns the status texts.
  void tmr1Timer();

  // Lets files dropped on the window reach it (its scene takes no drops);
  // the viewer browses them.
  void AcceptDroppedFiles();

  // The views of the image layer.
  void ShowViewer() override;
  void ShowPreviewGrid();
  void PlayMovie(const std::string& url) override;

 private:
  // The window's own state, shared with the workers' synchronised steps.
  std::string FDirectoryFile;
  bool FQuitForUpdate = false;
  std::int32_t FCurrentBlock = -1;
  // The viewer's parts wait to be laid out again at the next idle.
  bool FLayoutDirty = false;
  // The last left press on the top panel that may begin a double click.
  struct PanelPress {
    std::uint32_t tick;
    QPointF at;
  };
  std::optional<PanelPress> FLastPanelPress;
  // Stops the message client and waits for it: a client waiting for an answer
  // ends at once. Defined where the client's class is complete.
  struct StopUdpClient {
    void operator()(UdpClientThread* client) const;
  };
  // Made by the start-up; kept until the window goes.
  std::unique_ptr<UdpClientThread, StopUdpClient> FUdpClient;
  // Stops the scheduler and waits for it and its fetchers, so none outlives
  // the window. Defined where the scheduler's class is complete.
  struct StopScheduler {
    void operator()(ScheduleThread* scheduler) const;
  };
  // Made by the start-up; kept until the window goes.
  std::unique_ptr<ScheduleThread, StopScheduler> FScheduler;
  // Stops the cache trim and waits for it. Defined where its class is complete.
  struct StopCacheTrim {
    void operator()(CacheTrimThread* trim) const;
  };
  // Made by the start-up; kept until the window goes.
  std::unique_ptr<CacheTrimThread, StopCacheTrim> FCacheTrim;
  std::string FCatalogTable;
  std::string FCatalogFile;
  std::string FSelectedT1;
  std::string FSelectedT2;
  std::string FSelectedT3;
  bool FStartMaximised = false;
  TvxFlashPlayer* FFlashPlayer = nullptr;
  // Made by InitView; kept until the window goes.
  std::unique_ptr<TImageDBPreview> FPreview;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A change of the window state: the maximise button's face and the size grip follow it.
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ConnectHandlers();
  void FormCreate();
  void InitView();
  void HandOverToPendingUpdate();
  void RunStartup();
  void QuitPath();
  void PumpHeartbeat();
  // The flip of the image layer, in two halves around a change of view.
  void FlipFirstHalf();
  void FlipSecondHalf();
  QString FlipAxis() const;
  void DestroyFlashPlayer();
  void CreateFlashLayer();
  // The grid shown is that of the block opened last: its caption is the
  // selection's block again, also after a local folder cleared it.
  void SelectGridBlock();
  // Takes the failed-downloads message out of the status bar, if it stands.
  void EndPassingStatus() override;

  bool FFirstIdle = true;
  // Pictures given to the program before its start-up ran: shown after it,
  // in the window's own size, in place of the site's first picture.
  LocalPictureSelection FStartPictures;
  HeartbeatPump FHeartbeat;
  // The status bar; made with the design.
  std::unique_ptr<StatusBarPage> FStatusBar;
  IdleHook* FIdle;  // owned by this window (Qt child)
  // Shared with the self-freeing workers, which may end after the window is gone.
  std::shared_ptr<WindowLink> FWorkerLink = std::make_shared<WindowLink>(ContentPort());

  // ---- The block bar (BlockBarPage); its host's requests (BlockBarSteps.cpp).
  // Made with the design; gone, with its workers joined, before the window's
  // other members.
  std::unique_ptr<BlockBarPage> FBlockBarPage;
  void ReturnToOpenGrid() override;
  void BlockChosen(std::int32_t blockIndex) override;
  void TurnBlockSpinner(bool on) override;
  void OpenBlockGrid(const _tagBlockData& block, const QString& caption) override;
  void ArrangeWindow() override;
  // ---- End of the block bar.

  // ---- The directory file while the content server cannot be reached
  // ---- (DirectorySteps.cpp).
  // Without any directory file the bar says that the window keeps trying,
  // and the download starts again after a growing pause until a file
  // arrives; with an earlier copy the bar says once that it is offline.
  void DirectoryFileFetched(DirectoryFileSource source) override;
  // Starts the directory-file download from `url`, kept for the tries after it.
  void StartDirectoryDownload(const std::string& url);
  void ScheduleDirectoryRetry();
  std::string FDirectoryUrl;
  DirectoryRetry FDirectoryRetry;
  QTimer* FDirectoryRetryTimer = nullptr;  // owned by this window (Qt child); made at the first try

  // ---- End of the directory file's tries.

  // ---- The viewer page and what it asks of the window (ViewerPageHost; its
  // ---- FormResize, SetGuideText, ShowViewer and EndPassingStatus are above).
  bool BlockSelected() const override;
  void ClearSelection() override;
  void ArrangeViewerWhenIdle() override;
  bool ReturnToGrid() override;
  WindowShape Shape() const override;
  void ShowAs(WindowShape shape) override;
  void ShowBars(bool shown) override;
  void ReportDownloadsFailed() override;
  // Made with the designed controls; kept until the window goes.
  std::unique_ptr<ViewerPage> FViewerPage;
  // ---- End of the viewer page.

  // ---- The keyboard (MainFormKeys.cpp): the areas Tab goes through, made
  // ---- once the pages are; gone before them.
  void ConnectKeyboard();
  std::unique_ptr<KeyboardFocus> FKeyboardFocus;
  // ---- End of the keyboard.
};

// The one main window of the program, set by the process entry.
extern TFormMain* FormMain;

}  // namespace tessivar
