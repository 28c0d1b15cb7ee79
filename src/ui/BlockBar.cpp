// The block bar: one button per block of the directory file, the catalogue
// download of each block, and opening a block's grid (at once, or as soon as
// its catalogue arrives).
#include <QFile>
#include <QImageReader>

#include <algorithm>

#include "app/Environment.h"
#include "catalogue/DirectoryFile.h"
#include "platform/ExceptionText.h"
#include "platform/FileExists.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxButtonStrip.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxLayout.h"
#include "scene/TvxText.h"
#include "sync/CacheUse.h"
#include "sync/GetBtnImgThread.h"
#include "sync/GetDBThread.h"
#include "sync/WorkQueue.h"
#include "ui/NarrowText.h"
#include "ui/TImageDBPreview.h"
#include "ui/UiLog.h"
#include "ui/UnitMain.h"
#include "ui/WorkerShutdown.h"

namespace tessivar {

void TFormMain::BuildBlockBar(const std::string& directoryFile) {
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
void TFormMain::MakeBlockStrip() {
  FBlockStrip = new TvxButtonStrip(TopToolPanel);  // owned by the top panel
  const double left = Button4->X() + Button4->Width() + kBlockStripGap;
  const double right = TopToolPanel->Width() - BtnAddLocalPic->X() + kBlockStripGap;
  FBlockStrip->SetPadding(QMarginsF(left, 0, right, 0));
  FBlockStrip->SetAlign(TvxAlign::Client);
}

void TFormMain::AddBlockButton(const BlockBarLayout& layout, const BlockSection& block,
                               std::int32_t index) {
  // Owned by the bar's strip in the top panel, placed in the panel's coordinates.
  auto* button = new TvxBitmapButton(FBlockStrip->Content());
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
  FBtnImgThreads.emplace_back();

  // Without a catalogue URL, or without a usable file name, the block never
  // becomes ready. Blocks naming the same catalogue share one download: two
  // would write the same files at once.
  if (block.durl.empty() || block.db.empty()) return;
  std::vector<std::int32_t>& sharing = FBlocksByCatalogue[block.db];
  sharing.push_back(index);
  if (sharing.size() > 1) return;
  if (!FCatalogueQueue) FCatalogueQueue.reset(new WorkQueue(kCatalogueDownloadsAtOnce));
  ++*FCatalogueDownloads;
  GetDBThread::Queue(*FCatalogueQueue, FWorkerLink, index, block.durl, DataFolder() + block.db,
                     [downloads = FCatalogueDownloads] { --*downloads; });
}

void TFormMain::StopCatalogueQueue::operator()(WorkQueue* queue) const {
  queue->Stop();
  DeleteWhenEnded(queue);
}

void TFormMain::LoadBlockImage(int blockIndex, const std::string& imagePath) {
  if (blockIndex < 0 || static_cast<std::size_t>(blockIndex) >= FBlockButtons.size()) return;
  // The path holds the file system's own bytes.
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(imagePath)));
  const QImage picture = reader.read();
  // A missing or unreadable picture leaves the button as it is.
  if (!picture.isNull()) FBlockButtons[static_cast<std::size_t>(blockIndex)]->SetBitmap(picture);
}

// Every block reading this catalogue gets its button-image worker and
// becomes ready; until then its worker slot stays empty.
void TFormMain::CatalogueArrived(int blockIndex, const std::string& catalogFile) {
  try {
    std::vector<std::int32_t> arrived{blockIndex};
    if (blockIndex >= 0 && static_cast<std::size_t>(blockIndex) < FBlockData.size()) {
      const auto sharing = FBlocksByCatalogue.find(FBlockData[blockIndex].dbFile);
      if (sharing != FBlocksByCatalogue.end()) arrived = sharing->second;
      for (std::int32_t index : arrived) {
        FBlockData.at(index).ready = true;
        StartBtnImgThread(index, catalogFile);
      }
    }
    for (std::int32_t index : arrived) OnBlockReady(index);
  } catch (...) {
    // The block stays as it was; the worker goes on all the same.
    qCWarning(lcUi) << "catalogue of block" << blockIndex
                    << "not taken:" << platform::CurrentExceptionText().c_str();
  }
}

void TFormMain::StartBtnImgThread(int blockIndex, const std::string& catalogFile) {
  auto& slot = FBtnImgThreads.at(static_cast<std::size_t>(blockIndex));
  // One worker per block for the whole run.
  if (slot) return;
  slot.reset(new GetBtnImgThread(*this, blockIndex, catalogFile));
  slot->Start();
}

void TFormMain::StopBtnImgThread::operator()(GetBtnImgThread* thread) const {
  thread->Stop();
  DeleteWhenEnded(thread);
}

void TFormMain::OpenBlock(TvxBitmapButton* sender) {
  // A second click on the open block only leaves the viewer for its grid.
  if (sender == LastOpenedBlock) {
    if (GUIObjectLayerImage->Visible()) BtnReturnClick();
    return;
  }
  const _tagBlockData* block = BlockData(sender);
  if (block == nullptr) return;
  EndPassingStatus();
  FCurrentBlock = block->index;
  // The grid is built again for this block: the last block's previews may go.
  CacheFilesInUse().ClearShown(CacheUse::View::Grid);
  if (!block->ready) {
    // OnBlockReady opens it when its catalogue arrives.
    FPendingBlock = sender;
    AniIndicator1->SetVisible(true);
    AniIndicator1->SetEnabled(true);
    return;
  }
  try {
    FPendingBlock = nullptr;
    ShowPreviewGrid();
    // The layout a resize would make, without touching the window's size: a
    // resize is answered by the window system later, and a grow and shrink
    // by one pixel could leave the window that pixel taller.
    FormResize();
    FCatalogFile = DataFolder() + block->dbFile;
    FCatalogTable = "pic_new";
    FPreview->FCellHeight = block->cellHeight;
    FPreview->FCellWidth = block->cellWidth;
    FPreview->FMarginLeft = block->margin;
    FPreview->FMarginTop = block->margin;
    FPreview->FSpacing = block->spacing;
    FPreview->FBitmapSize = block->bitmapSize;
    FPreview->FKind = block->kind;
    FPreview->Build(FCatalogFile, LayoutPreview, PreviewScrollBox);
    FSelectedT1 = Narrow(sender->Text());
    // The new grid receives all its images again.
    if (const auto worker = static_cast<std::size_t>(FCurrentBlock);
        worker < FBtnImgThreads.size() && FBtnImgThreads[worker])
      FBtnImgThreads[worker]->RestartPass();
    SetGuideText(FBlockButtons.at(static_cast<std::size_t>(FCurrentBlock))->Text());
    BtnReturn->SetVisible(false);
  } catch (...) {
    // A block that fails to open leaves the window as far as it got.
    qCWarning(lcUi) << "block did not open:" << platform::CurrentExceptionText().c_str();
  }
  MarkOpenBlock(sender);
  FormResize();
}

void TFormMain::OnBlockReady(int blockIndex) {
  if (FPendingBlock == nullptr) return;
  // Any block that becomes ready ends the wait, even another one.
  AniIndicator1->SetEnabled(false);
  AniIndicator1->SetVisible(false);
  const _tagBlockData* pending = BlockData(FPendingBlock);
  if (pending == nullptr || pending->index != blockIndex) return;
  try {
    OpenBlock(FPendingBlock);
  } catch (...) {
    // Nothing opens; the user can click the block again.
    qCWarning(lcUi) << "ready block did not open:" << platform::CurrentExceptionText().c_str();
  }
}

_tagBlockData* TFormMain::BlockData(const TvxBitmapButton* button) {
  const auto found = std::find(FBlockButtons.begin(), FBlockButtons.end(), button);
  if (found == FBlockButtons.end()) return nullptr;
  return &FBlockData.at(static_cast<std::size_t>(found - FBlockButtons.begin()));
}

void TFormMain::SelectGridBlock() {
  if (!LastOpenedBlock.isNull()) FSelectedT1 = Narrow(LastOpenedBlock->Text());
}

void TFormMain::BtnReturnClick() {
  SelectGridBlock();
  FSelectedT2.clear();
  SetGuideText(Wide(FSelectedT1));
  BtnReturn->SetVisible(false);
  ShowPreviewGrid();
  FormResize();
}

void TFormMain::MarkOpenBlock(TvxBitmapButton* sender) {
  if (LastOpenedBlock) LastOpenedBlock->SetMarked(false);
  LastOpenedBlock = sender;
  sender->SetMarked(true);
}

void TFormMain::SetGuideText(const QString& text) {
  TextGuid->SetText(text);
  TextGuid->SetWidth(TextGuid->TextWidth() + 10);
}

}  // namespace tessivar
