// The block bar: one button per block of the directory file, the catalogue
// download of each block, and opening a block's grid (at once, or as soon as
// its catalogue arrives).
#include "ui/BlockBarPage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMarginsF>

#include <algorithm>
#include <utility>

#include "app/Environment.h"
#include "catalogue/DirectoryFile.h"
#include "platform/ExceptionText.h"
#include "platform/FileExists.h"
#include "scene/SrgbConversion.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxButtonStrip.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxLayout.h"
#include "sync/GetDBThread.h"
#include "sync/PreviewPassPool.h"
#include "sync/WorkQueue.h"
#include "ui/BlockBarPageHost.h"
#include "ui/NarrowText.h"
#include "ui/UiLog.h"
#include "ui/WorkerShutdown.h"

namespace tessivar {

BlockBarPage::BlockBarPage(const BlockBarPageControls& controls, BlockBarPageHost& host,
                           MainWindowPort& workersWindow, std::shared_ptr<WindowLink> workerLink)
    : FControls(controls),
      FHost(host),
      FWorkersWindow(workersWindow),
      FWorkerLink(std::move(workerLink)) {}

// Joined by the window before, these find nothing left to wait for.
BlockBarPage::~BlockBarPage() {
  StopWorkers();
  JoinWorkers(ShutdownDeadline());
}

void BlockBarPage::StopWorkers() {
  if (FPreviewPasses) FPreviewPasses->Stop();
  if (FCatalogueQueue) FCatalogueQueue->Stop();
}

bool BlockBarPage::JoinWorkers(const ShutdownDeadline& deadline) {
  const bool previewsEnded = JoinStopped(FPreviewPasses, deadline);
  return JoinStopped(FCatalogueQueue, deadline) && previewsEnded;
}

void BlockBarPage::BuildBlockBar(const std::string& directoryFile) {
  if (!platform::FileExists(directoryFile)) return;
  const DirectoryFile directory(directoryFile);
  const BlockBarLayout layout = directory.BlockBar();
  if (layout.num >= 1 && FBlockStrip == nullptr) MakeBlockStrip();
  for (int n = 1; n <= layout.num; ++n) AddBlockButton(layout, directory.Block(n), n - 1);
  if (FBlockStrip != nullptr) FBlockStrip->ContentChanged();
  qCInfo(lcUi) << "block bar built:" << layout.num << "blocks";
}

// The bar keeps between the logo's "..." button and the title buttons: a
// row wider than that scrolls instead of running under them.
void BlockBarPage::MakeBlockStrip() {
  FBlockStrip = new TvxButtonStrip(FControls.TopToolPanel);  // owned by the top panel
  const double left = FControls.Button4->X() + FControls.Button4->Width() + kBlockStripGap;
  const double right =
      FControls.TopToolPanel->Width() - FControls.BtnAddLocalPic->X() + kBlockStripGap;
  FBlockStrip->SetPadding(QMarginsF(left, 0, right, 0));
  FBlockStrip->SetAlign(TvxAlign::Client);
}

void BlockBarPage::AddBlockButton(const BlockBarLayout& layout, const BlockSection& block,
                                  std::int32_t index) {
  // Owned by the bar's strip in the top panel, placed in the panel's coordinates.
  auto* button = new TvxBitmapButton(FBlockStrip->Content());
  button->setFlag(QGraphicsItem::ItemIsFocusable);
  connect(button, &TvxControl::Clicked, this, [this, button] { OpenBlock(button); });
  // The first button stands one whole step right of the bar's left edge.
  button->SetBounds(layout.left + (index + 1) * (layout.w + layout.space), layout.top, layout.w,
                    layout.h);
  button->SetBitmapSize(layout.size);
  button->SetText(Wide(block.txt));
  FBlockData.push_back({.cellWidth = block.w,
                        .cellHeight = block.h,
                        .margin = block.left,
                        .spacing = block.space,
                        .bitmapSize = block.size,
                        .kind = block.type,
                        .index = index,
                        .dbFile = block.db,
                        .ready = false});
  FBlockButtons.push_back(button);

  // Without a catalogue URL, or without a usable file name, the block never
  // becomes ready. Blocks naming the same catalogue share one download: two
  // would write the same files at once.
  if (block.durl.empty() || block.db.empty()) return;
  std::vector<std::int32_t>& sharing = FBlocksByCatalogue[block.db];
  sharing.push_back(index);
  if (sharing.size() > 1) return;
  if (!FCatalogueQueue) FCatalogueQueue.reset(new WorkQueue(kCatalogueDownloadsAtOnce));
  FCatalogueDownloads->Add();
  GetDBThread::Queue(*FCatalogueQueue, FWorkerLink, index, block.durl, DataFolder() + block.db,
                     [downloads = FCatalogueDownloads] { downloads->Ended(); });
}

void BlockBarPage::StopCatalogueQueue::operator()(WorkQueue* queue) const {
  queue->Stop();
  DeleteWhenEnded(queue);
}

void BlockBarPage::LoadBlockImage(int blockIndex, const std::string& imagePath) {
  if (blockIndex < 0 || static_cast<std::size_t>(blockIndex) >= FBlockButtons.size()) return;
  // The path holds the file system's own bytes.
  QFile file(QFile::decodeName(QByteArray::fromStdString(imagePath)));
  QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QFileInfo(file.fileName()).suffix().toLower().toLatin1());
  QImage picture = reader.read();
  ConvertDecodedToSrgb(picture, bytes);
  // A missing or unreadable picture leaves the button as it is.
  if (!picture.isNull()) FBlockButtons[static_cast<std::size_t>(blockIndex)]->SetBitmap(picture);
}

// Every block reading this catalogue gets its preview passes and becomes
// ready.
void BlockBarPage::CatalogueArrived(int blockIndex, const std::string& catalogFile) {
  try {
    std::vector<std::int32_t> arrived{blockIndex};
    if (blockIndex >= 0 && static_cast<std::size_t>(blockIndex) < FBlockData.size()) {
      const auto sharing = FBlocksByCatalogue.find(FBlockData[blockIndex].dbFile);
      if (sharing != FBlocksByCatalogue.end()) arrived = sharing->second;
      for (std::int32_t index : arrived) {
        FBlockData.at(index).ready = true;
        StartPreviewPasses(index, catalogFile);
      }
    }
    for (std::int32_t index : arrived) OnBlockReady(index);
  } catch (...) {
    // The block stays as it was; the worker goes on all the same.
    qCWarning(lcUi) << "catalogue of block" << blockIndex
                    << "not taken:" << platform::CurrentExceptionText().c_str();
  }
}

// One list and one pass at a time per block for the whole run.
void BlockBarPage::StartPreviewPasses(int blockIndex, const std::string& catalogFile) {
  if (!FPreviewPasses)
    FPreviewPasses.reset(
        new PreviewPassPool(FWorkersWindow, {}, PreviewPassPool::kThreads, FCatalogueDownloads));
  FPreviewPasses->AddBlock(blockIndex, catalogFile);
}

void BlockBarPage::StopPreviewPasses::operator()(PreviewPassPool* pool) const {
  pool->Stop();
  DeleteWhenEnded(pool);
}

void BlockBarPage::OpenBlock(TvxBitmapButton* sender) {
  // A second click on the open block only leaves the viewer for its grid.
  if (sender == FLastOpenedBlock) {
    FHost.ReturnToOpenGrid();
    return;
  }
  const _tagBlockData* block = BlockData(sender);
  if (block == nullptr) return;
  FHost.BlockChosen(block->index);
  if (!block->ready) {
    // OnBlockReady opens it when its catalogue arrives.
    FPendingBlock = sender;
    FHost.TurnBlockSpinner(true);
    return;
  }
  try {
    FPendingBlock = nullptr;
    FHost.OpenBlockGrid(*block, sender->Text());
    // The new grid receives all its images again.
    if (FPreviewPasses) FPreviewPasses->RestartPass(block->index);
  } catch (...) {
    // A block that fails to open leaves the window as far as it got.
    qCWarning(lcUi) << "block did not open:" << platform::CurrentExceptionText().c_str();
  }
  MarkOpenBlock(sender);
  FHost.ArrangeWindow();
}

void BlockBarPage::OnBlockReady(int blockIndex) {
  if (FPendingBlock == nullptr) return;
  // Any block that becomes ready ends the wait, even another one.
  FHost.TurnBlockSpinner(false);
  const _tagBlockData* pending = BlockData(FPendingBlock);
  if (pending == nullptr || pending->index != blockIndex) return;
  try {
    OpenBlock(FPendingBlock);
  } catch (...) {
    // Nothing opens; the user can click the block again.
    qCWarning(lcUi) << "ready block did not open:" << platform::CurrentExceptionText().c_str();
  }
}

const _tagBlockData* BlockBarPage::BlockData(const TvxBitmapButton* button) const {
  const auto found = std::find(FBlockButtons.begin(), FBlockButtons.end(), button);
  if (found == FBlockButtons.end()) return nullptr;
  return &FBlockData.at(static_cast<std::size_t>(found - FBlockButtons.begin()));
}

bool BlockBarPage::AllBlocksReady() const {
  return !FBlockData.empty() && std::all_of(FBlockData.begin(), FBlockData.end(),
                                            [](const _tagBlockData& block) { return block.ready; });
}

TvxBitmapButton* BlockBarPage::LastOpenedBlock() const {
  return FLastOpenedBlock;
}

void BlockBarPage::MarkOpenBlock(TvxBitmapButton* sender) {
  if (FLastOpenedBlock) FLastOpenedBlock->SetMarked(false);
  FLastOpenedBlock = sender;
  sender->SetMarked(true);
}

}  // namespace tessivar
