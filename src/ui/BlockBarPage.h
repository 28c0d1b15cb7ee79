#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sync/CatalogueBacklog.h"
#include "ui/BlockData.h"

namespace tessivar {

class BlockBarPageHost;
struct BlockBarLayout;
struct BlockSection;
class MainWindowPort;
class PreviewPassPool;
class ShutdownDeadline;
class TvxBitmapButton;
class TvxButton;
class TvxButtonStrip;
class TvxHudPanel;
class WindowLink;
class WorkQueue;

// The designed controls the block bar uses.
struct BlockBarPageControls {
  // The bar stands on it, between the logo's "..." button and the leftmost
  // title button.
  TvxHudPanel* TopToolPanel;
  TvxButton* Button4;
  TvxButton* BtnAddLocalPic;
};

// The block bar on the top panel: one button per block of the directory
// file, the catalogue download and the preview passes of each block, and
// the opening of a block, at once or as soon as its catalogue arrives.
// The grid a block opens is the host's.
class BlockBarPage : public QObject {
 public:
  // The preview passes report to `workersWindow`; the catalogue
  // downloads reach it through `workerLink`, which the window cuts as it goes.
  BlockBarPage(const BlockBarPageControls& controls, BlockBarPageHost& host,
               MainWindowPort& workersWindow, std::shared_ptr<WindowLink> workerLink);
  // Stops and joins the workers as below, against a deadline of its own.
  ~BlockBarPage() override;

  // The workers' steps (synchronised).
  void BuildBlockBar(const std::string& directoryFile);
  void LoadBlockImage(int blockIndex, const std::string& imagePath);
  void CatalogueArrived(int blockIndex, const std::string& catalogFile);

  // A click on a block button.
  void OpenBlock(TvxBitmapButton* sender);

  // Asks every worker of the bar to stop, waiting for none, so the window
  // can stop all its workers before it waits for any; then waits for them
  // against the window's one deadline and lets go of them (false when one
  // was still running at the deadline: it is left to end on its own).
  void StopWorkers();
  bool JoinWorkers(const ShutdownDeadline& deadline);

  // Position = block index.
  const std::vector<TvxBitmapButton*>& BlockButtons() const { return FBlockButtons; }
  const std::vector<_tagBlockData>& BlockRecords() const { return FBlockData; }
  // True once the bar has blocks and every one of them is ready.
  bool AllBlocksReady() const;
  // The strip the block buttons stand in; nullptr until the bar has a button.
  TvxButtonStrip* BlockStrip() const { return FBlockStrip; }
  // The preview passes of the blocks whose catalogue has arrived; nullptr
  // until the first one has.
  const PreviewPassPool* PreviewPasses() const { return FPreviewPasses.get(); }
  // The block waiting for its catalogue to open; nullptr when none waits.
  TvxBitmapButton* PendingBlock() const { return FPendingBlock; }
  // The button of the block opened last; nullptr before the first one.
  TvxBitmapButton* LastOpenedBlock() const;
  // Catalogue downloads started by the bar that have not ended yet; one ends
  // once the window has taken its catalogue, or has gone.
  int RunningCatalogueDownloads() const { return FCatalogueDownloads->Count(); }

 private:
  void MakeBlockStrip();
  void AddBlockButton(const BlockBarLayout& layout, const BlockSection& block, std::int32_t index);
  // The block's preview passes, unless it has them already.
  void StartPreviewPasses(int blockIndex, const std::string& catalogFile);
  void OnBlockReady(int blockIndex);
  // Marks the button of the block just opened, and no other.
  void MarkOpenBlock(TvxBitmapButton* sender);
  // The record of a block button; nullptr for any other control.
  const _tagBlockData* BlockData(const TvxBitmapButton* button) const;

  const BlockBarPageControls FControls;
  BlockBarPageHost& FHost;
  MainWindowPort& FWorkersWindow;
  const std::shared_ptr<WindowLink> FWorkerLink;

  std::vector<TvxBitmapButton*> FBlockButtons;
  // The records of the block buttons, position = block index.
  std::vector<_tagBlockData> FBlockData;
  // Holds the block buttons and scrolls them when they do not fit; made with
  // the first button.
  TvxButtonStrip* FBlockStrip = nullptr;
  // Room kept between the bar and the controls beside it.
  static constexpr double kBlockStripGap = 4;
  TvxBitmapButton* FPendingBlock = nullptr;
  // Empty before the first block is opened (and once its button is gone).
  QPointer<TvxBitmapButton> FLastOpenedBlock;

  // Stops the preview passes' pool and deletes it once its threads have
  // ended. Defined where the pool's class is complete.
  struct StopPreviewPasses {
    void operator()(PreviewPassPool* pool) const;
  };
  // Runs the preview passes of all blocks; made with the first one.
  std::unique_ptr<PreviewPassPool, StopPreviewPasses> FPreviewPasses;

  // Blocks that share a catalogue file, by file name: one download makes them
  // all ready.
  std::map<std::string, std::vector<std::int32_t>> FBlocksByCatalogue;
  // Shared with the downloads, which may end after the bar is gone, and with
  // the preview passes, which wait for them.
  const std::shared_ptr<CatalogueBacklog> FCatalogueDownloads =
      std::make_shared<CatalogueBacklog>();
  // Stops the catalogue downloads' queue and waits for its workers, whose
  // downloads end at once once the link is cut. Defined where the queue's
  // class is complete.
  struct StopCatalogueQueue {
    void operator()(WorkQueue* queue) const;
  };
  // Runs the catalogue downloads a few at a time; made with the first one.
  std::unique_ptr<WorkQueue, StopCatalogueQueue> FCatalogueQueue;
};

}  // namespace tessivar
