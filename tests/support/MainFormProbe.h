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

  // ---- What a user's action or the window's own timer reaches: the
  // ---- designed handlers and the changes of view.
  void BtnMaxMinClick() const { window_.BtnMaxMinClick(); }
  void BtnMinClick() const { window_.BtnMinClick(); }
  void BtnExitClick() const { window_.BtnExitClick(); }
  void BtnReturnClick() const { window_.BtnReturnClick(); }
  void tmr1Timer() const { window_.tmr1Timer(); }
  void ShowViewer() const { window_.ShowViewer(); }
  void ShowPreviewGrid() const { window_.ShowPreviewGrid(); }
  void SetGuideText(const QString& text) const { window_.SetGuideText(text); }
  // The window as the category grid reaches it.
  PreviewGridHost& GridHost() const { return window_; }

  // ---- The designed controls, by their designed names.
  const MainFormDesign& Design() const { return window_; }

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
