#pragma once

#include <QPoint>
#include <QPointF>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/BlockBarPage.h"
#include "ui/StatusBarPage.h"
#include "ui/UnitMain.h"
#include "ui/ViewerPage.h"

class QGraphicsItem;

namespace tessivar {

// What tests and benchmarks see of the main window besides its public
// interface: its designed controls, by their designed names, and its state,
// by meaning, with the few changes a test makes to set a scene up.
class TFormMainProbe {
 public:
  explicit TFormMainProbe(TFormMain& window) : window_(window) {}

  // ---- The designed controls.
  TdxScene* dxSceneMain() const { return window_.dxSceneMain; }
  TvxLayout* Root1() const { return window_.Root1; }
  TdxGUIObjectLayer* GUIObjectLayerTop() const { return window_.GUIObjectLayerTop; }
  TvxHudPanel* TopToolPanel() const { return window_.TopToolPanel; }
  TvxButton* BtnMaxMin() const { return window_.BtnMaxMin; }
  TvxPath* Path1() const { return window_.Path1; }
  TvxButton* BtnExit() const { return window_.BtnExit; }
  TvxButton* BtnMin() const { return window_.BtnMin; }
  TvxPath* Path3() const { return window_.Path3; }
  TvxButton* BtnAddLocalPic() const { return window_.BtnAddLocalPic; }
  TvxPath* Path4() const { return window_.Path4; }
  TvxText* TextLogo() const { return window_.TextLogo; }
  TvxButton* Button4() const { return window_.Button4; }
  TvxMessagePopup* MessagePopup1() const { return window_.MessagePopup1; }
  TdxGUIObjectLayer* GUIObjectLayerBottom() const { return window_.GUIObjectLayerBottom; }
  TvxSizeGrip* SizeGrip1() const { return window_.SizeGrip1; }
  TdxGUILayout* GUILayoutMain() const { return window_.GUILayoutMain; }
  TdxGUILayout* GUILayoutRight() const { return window_.GUILayoutRight; }
  TvxButton* Button1() const { return window_.Button1; }
  TvxButton* Button2() const { return window_.Button2; }
  TvxButton* Button3() const { return window_.Button3; }
  TdxGUIObjectLayer* GUIObjectLayerImage() const { return window_.GUIObjectLayerImage; }
  TvxLayout* PreviewRoot() const { return window_.PreviewRoot; }
  TvxFramedScrollBox* PreviewScrollBox() const { return window_.PreviewScrollBox; }
  TvxLayout* LayoutPreview() const { return window_.LayoutPreview; }
  TvxAniIndicator* AniIndicator1() const { return window_.AniIndicator1; }
  TvxText* LoaddingText() const { return window_.LoaddingText; }
  TdxGUIObjectLayer* GUIObjectGuide() const { return window_.GUIObjectGuide; }
  TvxSpeedButton* BtnReturn() const { return window_.BtnReturn; }
  TvxText* TextGuid() const { return window_.TextGuid; }
  TdxGUIObjectLayer* GUIObjectThumbnail() const { return window_.GUIObjectThumbnail; }
  QTimer* tmr1() const { return window_.tmr1; }

  // ---- The block bar and the open block.
  BlockBarPage& BlockBar() const { return *window_.FBlockBarPage; }
  // The index of the block whose grid was built last; -1 before the first.
  int CurrentBlock() const { return window_.FCurrentBlock; }
  // The open block's grid; made with the view.
  TImageDBPreview* Grid() const { return window_.FPreview.get(); }

  // ---- What is chosen: the catalogue of the open block and its table, the
  // ---- block's name and the category.
  const std::string& CatalogueFile() const { return window_.FCatalogFile; }
  const std::string& CatalogueTable() const { return window_.FCatalogTable; }
  void SetCatalogueTable(const std::string& table) const { window_.FCatalogTable = table; }
  const std::string& SelectedBlock() const { return window_.FSelectedT1; }
  void SetSelectedBlock(const std::string& name) const { window_.FSelectedT1 = name; }
  const std::string& SelectedCategory() const { return window_.FSelectedT2; }
  void SetSelectedCategory(const std::string& name) const { window_.FSelectedT2 = name; }

  // ---- The viewer page, with its controls and its state; the movie player.
  ViewerPage& Viewer() const { return *window_.FViewerPage; }
  TvxFlashPlayer* FlashPlayer() const { return window_.FFlashPlayer; }

  // ---- The status bar.
  const StatusBarPage& StatusBar() const { return *window_.FStatusBar; }

  // ---- The frame and the start-up.
  const std::string& DirectoryFile() const { return window_.FDirectoryFile; }
  bool QuitForUpdate() const { return window_.FQuitForUpdate; }
  bool LayoutDirty() const { return window_.FLayoutDirty; }
  bool StartMaximised() const { return window_.FStartMaximised; }
  // The pauses between the directory file's tries; a test sets shorter
  // ones before the start-up.
  void SetDirectoryRetry(DirectoryRetry retry) const { window_.FDirectoryRetry = retry; }
  // A try of the directory file is waiting for its pause to end.
  bool DirectoryRetryPending() const {
    return window_.FDirectoryRetryTimer != nullptr && window_.FDirectoryRetryTimer->isActive();
  }

  // ---- The workers the window holds; the window stops and joins one it is
  // ---- handed.
  ScheduleThread* Scheduler() const { return window_.FScheduler.get(); }
  void SetScheduler(ScheduleThread* scheduler) const { window_.FScheduler.reset(scheduler); }
  void SetMessageClient(UdpClientThread* client) const { window_.FUdpClient.reset(client); }

  // ---- Where things show and the pointer.
  // Where point `at` of `control` (in its own coordinates) shows in the
  // window's view.
  QPoint InView(const QGraphicsItem& control, QPointF at) const;
  QPoint CentreInView(const QGraphicsItem& control) const;
  // A real mouse click on the middle of `control`.
  void ClickCentre(const QGraphicsItem& control) const;
  // The busy spinner shown and turning.
  bool SpinnerRuns() const;

 private:
  TFormMain& window_;
};

// The probe of `window`.
inline TFormMainProbe Probe(TFormMain& window) {
  return TFormMainProbe(window);
}

}  // namespace tessivar
