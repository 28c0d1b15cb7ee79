#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/MessageWindowPort.h"
#include "sync/MainWindowPort.h"
#include "sync/WindowLink.h"
#include "ui/DirectoryRetry.h"
#include "ui/HeartbeatPump.h"
#include "ui/MainFormSystem.h"
#include "ui/PassingStatus.h"
#include "ui/PreviewGridHost.h"
#include "ui/Slideshow.h"
#include "ui/StatusRotation.h"
#include "update/UpdateWindowPort.h"

class QEventLoop;
class QTimer;

namespace tessivar {

class IdleHook;
struct BlockBarLayout;
struct BlockSection;
class TdxGUILayout;
class TdxGUIObjectLayer;
class TdxScene;
class TvxAniIndicator;
class TvxBitmapButton;
class TvxButton;
class TvxButtonStrip;
class TvxFlashPlayer;
class TvxFramedScrollBox;
class TvxHorzImageListBox;
class TvxHudPanel;
class TvxImageViewer;
class TvxLayout;
class TvxMessagePopup;
class TvxPath;
class TvxScrollArrowLeft;
class TvxScrollArrowRight;
class TvxSizeGrip;
class TvxSpeedButton;
class TvxText;
class ViewerPictureLoader;
struct ViewerDecode;

// Workers and views the window refers to but does not own.
class CacheTrimThread;
class GetBtnImgThread;
class ScheduleThread;
class ShutdownDeadline;
class TImageDBPreview;
class UdpClientThread;
class WorkQueue;

// How the window starts its workers and reaches the message client. Each is
// optional: one that is not set is not started (or not called).
struct MainFormWorkers {
  // The directory-file download for (directory file path, URL); frees itself.
  std::function<void(const std::string& directoryFile, const std::string& url)>
      StartDirectoryDownload;
  // The picture scheduler; the window owns what it answers.
  std::function<ScheduleThread*()> StartScheduler;
  // The message client; the window owns what it answers.
  std::function<UdpClientThread*()> StartMessageClient;
  // The cache folder's trim; the window owns what it answers.
  std::function<CacheTrimThread*()> StartCacheTrim;
  // The message client's send of a heartbeat text, and its logout (through
  // the client the window holds).
  std::function<void(const std::string& text)> SendHeartbeat;
  std::function<void()> Logout;
  // Hands the scheduler the pictures of a category to fetch: (catalogue file,
  // table, T1, T2, T3). The window sets it to its own scheduler's AssignTask.
  std::function<void(const std::string& catalogFile, const std::string& table,
                     const std::string& t1, const std::string& t2, const std::string& t3)>
      AssignScheduleTask;
};

// One block of the bar: the geometry of its preview grid, its kind and its
// catalogue, taken from its section of the directory file. Kept for the
// block's button for as long as the window lives.
struct _tagBlockData {
  std::int32_t cellWidth = 100;
  std::int32_t cellHeight = 120;
  std::int32_t margin = 30;
  std::int32_t spacing = 20;
  std::int32_t bitmapSize = 100;
  std::int32_t kind = 0;  // 0 picture block, 1 movie block
  std::int32_t index = 0;
  std::string dbFile;  // catalogue file name in the application folder
  bool ready = false;  // the catalogue file is in place
};

// The program's one main window: borderless, drawn entirely by its scene.
class TFormMain : public QWidget,
                  public MainWindowPort,
                  public MessageWindowPort,
                  public UpdateWindowPort,
                  public PreviewGridHost {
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

  // Shows the About box modally; the process entry sets it.
  std::function<void()> ShowAbout;
  MainFormWorkers Workers;

  // Frame and idle handlers.
  void ApplicationEvents1Idle();
  // A left press on the top panel moves the window; a second one soon after
  // and close by is a double click, which maximises or restores. Told apart
  // here: once the window system has the pointer for the move, the toolkit
  // no longer sees the second click as a double click.
  void TopToolPanelMouseDown(Qt::MouseButton button, QPointF position);
  void FormResize();
  void BtnMaxMinClick();
  void BtnMinClick();
  void BtnExitClick();
  void TextLogoClick();
  void Button4Click();

  // The block bar (the steps the workers call are synchronised).
  void BuildBlockBar(const std::string& directoryFile) override;
  void LoadBlockImage(int blockIndex, const std::string& imagePath) override;
  void CatalogueArrived(int blockIndex, const std::string& catalogFile) override;
  void OpenBlock(TvxBitmapButton* sender);
  void OnBlockReady(int blockIndex);
  // Marks the button of the block just opened, and no other.
  void MarkOpenBlock(TvxBitmapButton* sender);
  // The record of a block button; nullptr for any other control.
  _tagBlockData* BlockData(const TvxBitmapButton* button);
  // Catalogue downloads started by the bar that have not ended yet.
  int RunningCatalogueDownloads() const { return *FCatalogueDownloads; }
  // The message client started by the start-up; nullptr before it (or when
  // none was started).
  UdpClientThread* MessageClient() const { return FUdpClient.get(); }
  // What the self-freeing workers reach the window through; cut as it goes.
  const std::shared_ptr<WindowLink>& WorkerLink() const { return FWorkerLink; }

  // Puts a preview image into the open grid; an image of another block is
  // dropped. Always true: the button-image worker goes on with its pass.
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
  void SetGuideText(const QString& text);

  // Back from the viewer to the grid of the open block, as it was last built.
  void BtnReturnClick();

  // The picture viewer and its thumbnail strip. ShowPicture shows one picture
  // with no strip while no block has been opened (the start-up picture).
  void ShowPicture(const std::string& path, const std::string& caption) override;
  void HorzImageListBox1Change();
  // Hides the caption panel when its time is up and turns the status texts.
  void tmr1Timer();
  void ImageViewer1Click();
  void ImageViewer1MouseDown(Qt::MouseButton button, QPointF position);
  void ImageViewer1MouseMove(QPointF position);
  void ScrollArrowLeft1Click();
  void ScrollArrowRight1Click();
  void ScrollArrowLeft1MouseEnter();
  void ScrollArrowLeft1MouseLeave();
  void ScrollArrowRight1MouseEnter();
  void ScrollArrowRight1MouseLeave();
  // Decodes the viewer's pictures off the main thread and holds those around
  // the selection; made at its first use.
  ViewerPictureLoader& ViewerPictures();
  // The caption panel's height when shown.
  static constexpr double kCaptionPanelHeight = 90;

  // Pictures outside the catalogue: the add button browses the folder of a
  // chosen file (a drop on the window does the same), the pop-up menu saves
  // the shown picture or makes it the desktop's wallpaper.
  void BtnAddLocalPicClick();
  void BrowseLocalFolder(const QString& file);
  void BtnSaveAsClick();
  void BtnSetDesktopClick();
  // Lets files dropped on the window reach it (its scene takes no drops).
  void AcceptDroppedFiles();

  // The views of the image layer.
  void ShowViewer();
  void ShowPreviewGrid();
  void PlayMovie(const std::string& url) override;
  void ArrangeViewer();

 private:
  // The designed form.
  TdxScene* dxSceneMain;
  TvxLayout* Root1;
  TdxGUIObjectLayer* GUIObjectLayerTop;
  TvxLayout* Root2;
  TvxHudPanel* TopToolPanel;
  TvxButton* BtnMaxMin;
  TvxPath* Path1;
  TvxButton* BtnExit;
  TvxPath* Path2;
  TvxButton* BtnMin;
  TvxPath* Path3;
  TvxButton* BtnAddLocalPic;
  TvxPath* Path4;
  TvxText* TextLogo;
  TvxButton* Button4;
  TvxMessagePopup* MessagePopup1;
  TdxGUIObjectLayer* GUIObjectLayerBottom;
  TvxLayout* Root3;
  TvxHudPanel* HudPanel1;
  TvxSizeGrip* SizeGrip1;
  TvxText* StatusText;
  TdxGUILayout* GUILayoutMain;
  TdxGUILayout* GUILayoutRight;
  TdxGUIObjectLayer* GUIObjectLayer1;
  TvxLayout* Root6;
  TvxFramedScrollBox* ScrollBox1;
  TvxHudPanel* Panel1;
  TvxButton* Button1;
  TvxButton* Button2;
  TvxButton* Button3;
  TdxGUILayout* GUILayoutImage;
  TdxGUIObjectLayer* GUIObjectLayerImage;
  TvxLayout* PreviewRoot;
  TvxFramedScrollBox* PreviewScrollBox;
  TvxLayout* LayoutPreview;
  TvxImageViewer* ImageViewer1;
  TvxMessagePopup* PopMsgMenu;
  TvxButton* BtnSaveAs;
  TvxButton* BtnSetDesktop;
  TvxScrollArrowLeft* ScrollArrowLeft1;
  TvxScrollArrowRight* ScrollArrowRight1;
  TvxHudPanel* PanelText;
  TvxText* ImageText;
  TvxAniIndicator* AniIndicator1;
  TvxText* LoaddingText;
  TdxGUIObjectLayer* GUIObjectGuide;
  TvxLayout* Root4;
  TvxSpeedButton* BtnReturn;
  TvxText* TextGuid;
  TdxGUIObjectLayer* GUIObjectThumbnail;
  TvxLayout* Root5;
  TvxHorzImageListBox* HorzImageListBox1;
  QTimer* tmr1;

  // The window's own state, shared with the workers' synchronised steps.
  TvxBitmapButton* FPendingBlock = nullptr;
  std::string FDirectoryFile;
  bool FQuitForUpdate = false;
  std::int32_t FCurrentBlock = -1;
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
  std::string FFirstCaption;
  std::uint32_t FCaptionHideTick = 0;
  std::string FCatalogTable;
  std::string FCatalogFile;
  std::string FSelectedT1;
  std::string FSelectedT2;
  std::string FSelectedT3;
  std::vector<std::string> FStatusTexts;
  bool FStartMaximised = false;
  std::vector<TvxBitmapButton*> FBlockButtons;
  // Holds the block buttons and scrolls them when they do not fit; made with
  // the first button.
  TvxButtonStrip* FBlockStrip = nullptr;
  // Room kept between the bar and the controls beside it.
  static constexpr double kBlockStripGap = 4;
  // Deletes a button-image worker, which stops it and waits for it, so none
  // outlives the window. Defined where the worker's class is complete.
  struct StopBtnImgThread {
    void operator()(GetBtnImgThread* thread) const;
  };
  // The workers of all blocks. Position = block index; empty until the
  // block's catalogue has arrived.
  std::vector<std::unique_ptr<GetBtnImgThread, StopBtnImgThread>> FBtnImgThreads;
  TvxFlashPlayer* FFlashPlayer = nullptr;
  // Made by InitView; kept until the window goes.
  std::unique_ptr<TImageDBPreview> FPreview;
  // The records of the block buttons, position = block index.
  std::vector<_tagBlockData> FBlockData;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A change of the window state: the maximise button's face and the size grip follow it.
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildDesignedForm();
  void ConnectHandlers();
  void FormCreate();
  void InitView();
  void HandOverToPendingUpdate();
  void RunStartup();
  void QuitPath();
  void PumpHeartbeat();
  void MakeBlockStrip();
  void AddBlockButton(const BlockBarLayout& layout, const BlockSection& block, std::int32_t index);
  // The block's button-image worker, unless it has one already.
  void StartBtnImgThread(int blockIndex, const std::string& catalogFile);
  // The flip of the image layer, in two halves around a change of view.
  void FlipFirstHalf();
  void FlipSecondHalf();
  QString FlipAxis() const;
  void DestroyFlashPlayer();
  void CreateFlashLayer();
  // Slides the viewer out, loads the picture and slides it back in; with the
  // viewer left out when the file cannot be read. A picture not decoded yet
  // is waited for with the spinner on while the window goes on; a newer call
  // during the wait or the slides makes the older one give way.
  enum class PictureSlide { Shown, Unreadable, GaveWay };
  PictureSlide SlideInPicture(const QString& path);
  // Slides in the viewer's word that the picture cannot be read, in place of it.
  void SlideInUnreadable();
  // The grid shown is that of the block opened last: its caption is the
  // selection's block again, also after a local folder cleared it.
  void SelectGridBlock();
  // Selects the first picture of the strip when the user has chosen none yet.
  void ShowFirstArrivedPicture();
  // Runs the event loop until the decode of `path` fitted to `box` has ended
  // or a newer picture is asked for (nothing then), within a bound.
  std::optional<ViewerDecode> AwaitPicture(const QString& path, QSize box, quint64 asked);
  // Decodes the pictures beside the selected one ahead and lets go of those
  // further off.
  void DecodeAroundSelection(int selected);
  // Shows or hides the spinner over the viewer, leaving the viewer where it is.
  void TurnPictureSpinner(bool on);
  // Shows the caption panel and grows it to its full height, waiting.
  void ShowCaptionPanel();
  // Puts a text in the status bar at once, ahead of the rotating texts.
  void ShowStatusOutOfTurn(const QString& text);
  // Takes the failed-downloads message out of the status bar, if it stands.
  void EndPassingStatus();

  ViewerPictureLoader* FViewerPictures = nullptr;  // owned by this window (Qt child)
  // Counts the pictures SlideInPicture was asked for, so an older one can
  // tell that a newer one came.
  quint64 FPicturesAsked = 0;
  // The wait for a picture being decoded, while there is one.
  QEventLoop* FPictureWait = nullptr;

  bool FFirstIdle = true;
  HeartbeatPump FHeartbeat;
  StatusRotation FStatusRotation;
  PassingStatus FPassingStatus;
  IdleHook* FIdle;  // owned by this window (Qt child)
  // Blocks that share a catalogue file, by file name: one download makes them
  // all ready.
  std::map<std::string, std::vector<std::int32_t>> FBlocksByCatalogue;
  // Shared with the downloads, which may end after the window is gone.
  std::shared_ptr<std::atomic<int>> FCatalogueDownloads = std::make_shared<std::atomic<int>>(0);
  // Stops the catalogue downloads' queue and waits for its workers, whose
  // downloads end at once once the link is cut. Defined where the queue's
  // class is complete.
  struct StopCatalogueQueue {
    void operator()(WorkQueue* queue) const;
  };
  // Runs the catalogue downloads a few at a time; made with the first one.
  std::unique_ptr<WorkQueue, StopCatalogueQueue> FCatalogueQueue;
  // Shared with the self-freeing workers, which may end after the window is gone.
  std::shared_ptr<WindowLink> FWorkerLink = std::make_shared<WindowLink>(*this);

  // ---- The directory file while the content server cannot be reached
  // ---- (DirectorySteps.cpp).
 public:
  // Without any directory file the bar says that the window keeps trying,
  // and the download starts again after a growing pause until a file
  // arrives; with an earlier copy the bar says once that it is offline.
  void DirectoryFileFetched(DirectoryFileSource source) override;

 private:
  // Starts the directory-file download from `url`, kept for the tries after it.
  void StartDirectoryDownload(const std::string& url);
  void ScheduleDirectoryRetry();
  std::string FDirectoryUrl;
  DirectoryRetry FDirectoryRetry;
  QTimer* FDirectoryRetryTimer = nullptr;  // owned by this window (Qt child); made at the first try
  // The bar's word that the window keeps trying, with what it replaced.
  PassingStatus FRetryStatus;
  // ---- End of the directory file's tries.

  // ---- The viewer's keys and wheel, full screen, the slideshow and the
  // ---- strip position beside the guide text.
 public:
  // Moves the strip's selection to `index`, held inside the strip (nothing
  // happens on an empty strip).
  void ShowStripPicture(int index);
  // Moves `steps` pictures on (back when negative) without wrapping; with
  // nothing selected any move forward shows the first.
  void StepStripPicture(int steps);
  // The wheel over the viewer: with Ctrl it zooms about the pointer, without
  // it moves through the strip.
  void ImageViewer1WheelTurned(int angleDelta, QPointF position, Qt::KeyboardModifiers modifiers);
  // Full screen and back to the state before it, normal or maximised. From
  // the viewer, full screen shows the picture alone.
  void ToggleFullScreen();
  // In full screen, the pointer over the viewer at `position`: at the bottom
  // edge the strip and the bars come back; back over the picture they go.
  void FullScreenPointerMoved(QPointF position);
  // Space: starts the slideshow (on the first picture when none is selected)
  // or stops it.
  void ToggleSlideshow();
  // One step of the slideshow: the next picture, the first after the last.
  void SlideshowStep();
  // Follows a change of the strip or of the viewer's visibility: the position
  // text, and the slideshow, which ends once there is nothing to show.
  void ViewerOrStripChanged();

 private:
  // Where the shown picture stands in the strip ("3 / 40"); hidden unless the
  // viewer shows a picture of the strip.
  TvxText* TextPosition;

  Slideshow FSlideshow{[] { return CurrentMainFormSystem().TickCount(); },
                       [this] { SlideshowStep(); }, [this] { ViewerOrStripChanged(); }};
  bool FMaximisedBeforeFullScreen = false;
  // The strip holds a local folder's pictures, not a category's.
  bool FShowingLocalFolder = false;
  // Where the save dialog opens: where the user saved last; "" before that.
  QString FSaveFolder;
  // Wheel turns short of a whole step, kept for the next turn.
  int FWheelRest = 0;

 protected:
  // The keys of the window, taken where the scene would hand them on to its
  // controls (an open popup watches the scene as well and is asked first).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The bars, the guide row and the strip out of the way of a full-screen
  // picture, on black, and back as they were.
  void HideChrome();
  void ShowChrome();
  bool FChromeHidden = false;
  bool FStripShownBeforeHiding = false;
  QColor FFillBeforeHiding;
  // Answers whether the key was one of the window's.
  bool WindowKeyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
  // Escape goes back one step: out of full screen (ending a slideshow in it),
  // out of a slideshow, out of the viewer to the grid. False when there was
  // no step to take.
  bool EscapePressed();
  // The pointer's place in the viewer when it is over it, else the viewer's centre.
  QPointF ZoomAnchor() const;
  // ---- End of the viewer's keys, full screen, slideshow and position.
};

// The one main window of the program, set by the process entry.
extern TFormMain* FormMain;

// The block button whose block was opened last; empty before the first one
// (and once that button is gone).
extern QPointer<TvxBitmapButton> LastOpenedBlock;

}  // namespace tessivar
