/*
 * Tests the block bar inside a complete main window, checking what clicks and arriving catalogues
 * leave behind in the window's state. A typical test publishes catalogues on the local server,
 * stalls those that must come late, shows the window and builds the bar from directory text;
 * clearing a stall then lets that catalogue arrive. Worker steps reach the window through the
 * dispatcher, so the tests wait with RunLoopUntil before they read a result. The fixture owns the
 * server's end of life, the window and a count of running directory downloads, and it drains the
 * workers before it destroys the window.
 */
#include <QImage>
#include <QPainter>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MainFormTestSupport.h"
#include "ServedCatalogues.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxText.h"
#include "sync/GetBlocksThread.h"
#include "sync/PackedFile.h"
#include "ui/QtMainThreadDispatcher.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;
using uitest::RunIdles;
using uitest::RunLoopUntil;

// The window at its designed size with the block bar's workers for real: the
// catalogue downloads go to a content server on 127.0.0.1 and their steps
// reach the window through the program's own dispatcher.
class BlockBarTest : public uitest::MainFormTest, protected uitest::ServedCatalogues {
 protected:
  BlockBarTest() {
    CacheFolder = cache.Slashed();
    // No content address: the window keeps its designed size and starts nothing by itself.
    WriteSettings("[DDF]\nurl=\n");
    window = MakeWindow();
  }

  ~BlockBarTest() override {
    // Stopping the server releases every held answer, so each worker ends;
    // none may reach the window after it is gone.
    server.reset();
    // The bar counts its own catalogue downloads, while directory downloads are counted by the
    // fixture. Both must reach zero, and reading the first needs a live window, so the wait comes
    // before the reset.
    EXPECT_TRUE(RunLoopUntil([&] {
      return Probe(*window).BlockBar().RunningCatalogueDownloads() == 0 &&
             *runningDirectoryDownloads == 0;
    }));
    window.reset();
  }

  void Show() {
    window->show();
    // A failed assertion here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(RunIdles());
  }

  void BuildBar(const std::string& directoryText) {
    // Enters by the same port that the directory worker is given, so the bar is built without a
    // directory download.
    window->ContentPort().BuildBlockBar(uitest::WriteDirectoryFile(folder, directoryText));
  }

  TvxBitmapButton* Block(std::size_t index) const {
    // Indexes start at 0 while the directory sections start at 1, so Block(0) is [bk1]. A bar with
    // too few buttons makes at() throw instead of reading past the end.
    return Probe(*window).BlockBar().BlockButtons().at(index);
  }
  const _tagBlockData& Record(std::size_t index) const {
    return Probe(*window).BlockBar().BlockRecords().at(index);
  }

  void ClickBlock(std::size_t index) const { Probe(*window).ClickCentre(*Block(index)); }
  // The button of the block opened last.
  TvxBitmapButton* Opened() const { return Probe(*window).BlockBar().LastOpenedBlock(); }

  bool SpinnerRuns() const { return Probe(*window).SpinnerRuns(); }
  bool SpinnerStopped() const {
    // Stopped means both hidden and disabled; an indicator that is merely hidden does not pass.
    return !Probe(*window).Design().AniIndicator1->Visible() &&
           !Probe(*window).Design().AniIndicator1->Enabled();
  }

  // The whole start-up chain: the directory download is the real worker.
  void StartDirectoryDownloadsForReal() {
    window->workers.startDirectoryDownload = [this](const std::string& file,
                                                    const std::string& url) {
      // Counted before the launch, so a wait for zero cannot slip through between starting the
      // worker and its first step.
      ++*runningDirectoryDownloads;
      GetBlocksThread::Launch(window->ContentPort(), file, url, {}, {},
                              [running = runningDirectoryDownloads] { --*running; });
    };
  }

  TempFolder cache;
  QtMainThreadDispatcher dispatcher;
  // The completion callback holds its own share of this counter instead of reaching through the
  // fixture, so the decrement stays valid however late it comes. It is atomic because worker and
  // test may touch it from different threads.
  std::shared_ptr<std::atomic<int>> runningDirectoryDownloads =
      std::make_shared<std::atomic<int>>(0);
  std::unique_ptr<TFormMain> window;
};

TEST_F(BlockBarTest, ClickOnABlockWhoseCatalogueIsLateSpinsAndOpensItWhenItArrives) {
  PublishTwoCatalogues();
  // Stalled before the bar is built, because building starts the downloads. The other catalogue is
  // left free, and waiting for it below shows that downloads do complete while this one is held.
  server->Stall("db/a.pak");
  Show();
  const int height = window->height();
  BuildBar(TwoBlocks());
  ASSERT_TRUE(RunLoopUntil([&] { return Record(1).ready; }));

  // A second click on the waiting block waits again.
  for (int click = 0; click < 2; ++click) {
    ClickBlock(0);
    EXPECT_EQ(Probe(*window).BlockBar().PendingBlock(), Block(0));
    // The clicked block becomes current at once, although no block counts as opened until its
    // catalogue is there.
    EXPECT_EQ(Probe(*window).CurrentBlock(), 0);
    EXPECT_TRUE(SpinnerRuns());
    EXPECT_EQ(Opened(), nullptr);
  }

  server->ClearFault("db/a.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return Opened() == Block(0); }));
  EXPECT_EQ(Probe(*window).BlockBar().PendingBlock(), nullptr);
  EXPECT_TRUE(SpinnerStopped());
  EXPECT_EQ(Probe(*window).CatalogueFile(), folder / "a.db");
  EXPECT_EQ(Probe(*window).CatalogueTable(), "pic_new");
  EXPECT_EQ(Probe(*window).SelectedBlock(), "Scenery");
  EXPECT_EQ(Probe(*window).Design().TextGuid->Text(), "Scenery");
  EXPECT_DOUBLE_EQ(Probe(*window).Design().TextGuid->Width(),
                   Probe(*window).Design().TextGuid->TextWidth() + 10);
  EXPECT_FALSE(Probe(*window).Design().BtnReturn->Visible());
  EXPECT_TRUE(Probe(*window).Design().PreviewScrollBox->Visible());
  // Polled instead of compared once, so a height that settles over a few turns of the event loop
  // still passes.
  EXPECT_TRUE(RunLoopUntil([&] { return window->height() == height; }));
}

TEST_F(BlockBarTest, AnotherBlockArrivingStopsTheSpinnerButOpensOnlyTheWaitingOne) {
  PublishTwoCatalogues();
  server->Stall("db/a.pak");
  server->Stall("db/b.pak");
  Show();
  BuildBar(TwoBlocks());
  ClickBlock(0);
  // Only one block can wait: this click replaces block 0, so the arrival of a.db later finds
  // nothing to open.
  ClickBlock(1);
  EXPECT_EQ(Probe(*window).BlockBar().PendingBlock(), Block(1));
  EXPECT_EQ(Probe(*window).CurrentBlock(), 1);

  server->ClearFault("db/a.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return Record(0).ready; }));
  EXPECT_TRUE(SpinnerStopped());
  EXPECT_EQ(Opened(), nullptr);
  EXPECT_EQ(Probe(*window).BlockBar().PendingBlock(), Block(1));
  // No grid has been opened yet, so the window still has no catalogue file.
  EXPECT_TRUE(Probe(*window).CatalogueFile().empty());

  server->ClearFault("db/b.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return Opened() == Block(1); }));
  EXPECT_EQ(Probe(*window).CatalogueFile(), folder / "b.db");
  EXPECT_EQ(Probe(*window).SelectedBlock(), "People");
  EXPECT_EQ(Probe(*window).BlockBar().PendingBlock(), nullptr);
}

TEST_F(BlockBarTest, OpeningAReadyBlockForgetsTheWaitingOne) {
  PublishTwoCatalogues();
  server->Stall("db/b.pak");
  Show();
  BuildBar(TwoBlocks());
  ASSERT_TRUE(RunLoopUntil([&] { return Record(0).ready; }));
  ClickBlock(1);
  ASSERT_EQ(Probe(*window).BlockBar().PendingBlock(), Block(1));

  ClickBlock(0);
  EXPECT_EQ(Opened(), Block(0));
  EXPECT_EQ(Probe(*window).BlockBar().PendingBlock(), nullptr);
  EXPECT_FALSE(Probe(*window).Design().AniIndicator1->Visible());

  // With its wait forgotten, this late arrival makes the record ready but leaves the opened
  // button, the selected name and the current block with block 0.
  server->ClearFault("db/b.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return Record(1).ready; }));
  EXPECT_EQ(Opened(), Block(0));
  EXPECT_EQ(Probe(*window).SelectedBlock(), "Scenery");
  EXPECT_EQ(Probe(*window).CurrentBlock(), 0);
}

TEST_F(BlockBarTest, SecondClickOnTheOpenBlockLeavesTheViewerForTheGridAsItWas) {
  PublishTwoCatalogues();
  Show();
  const int height = window->height();
  BuildBar(TwoBlocks());
  ASSERT_TRUE(RunLoopUntil([&] { return Record(0).ready; }));
  ClickBlock(0);
  ASSERT_EQ(Opened(), Block(0));

  // Viewer, category and return button are set by hand to imitate a user deep inside the block,
  // which gives the next click something to undo.
  Probe(*window).ShowViewer();
  Probe(*window).SetSelectedCategory("Lakes");
  Probe(*window).Design().BtnReturn->SetVisible(true);
  // Opening the block anew would set the table again.
  Probe(*window).SetCatalogueTable("untouched");
  ClickBlock(0);

  EXPECT_TRUE(Probe(*window).Design().PreviewScrollBox->Visible());
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_EQ(Probe(*window).SelectedCategory(), "");
  EXPECT_EQ(Probe(*window).Design().TextGuid->Text(), "Scenery");
  EXPECT_FALSE(Probe(*window).Design().BtnReturn->Visible());
  EXPECT_EQ(Probe(*window).CatalogueTable(), "untouched");
  EXPECT_TRUE(RunLoopUntil([&] { return window->height() == height; }));

  // With the image layer hidden the click does nothing at all.
  Probe(*window).Design().GUIObjectLayerImage->SetVisible(false);
  // The category serves as the telltale: going back to the grid cleared it above, so finding
  // "Lakes" still there shows that the click did not get that far.
  Probe(*window).SetSelectedCategory("Lakes");
  ClickBlock(0);
  EXPECT_EQ(Probe(*window).SelectedCategory(), "Lakes");
  EXPECT_FALSE(Probe(*window).Design().GUIObjectLayerImage->Visible());
}

// The open block's button is marked, and only it: the mark moves with the
// block opened and stays while a click leaves another block waiting. Opening
// and going back lay the scene out without touching the window's size.
TEST_F(BlockBarTest, TheOpenBlocksButtonIsMarkedAndTheWindowKeepsItsSize) {
  PublishTwoCatalogues();
  Show();
  const QSize size = window->size();
  // Attached after the window is shown, so the first sizing is not recorded. It catches a resize
  // that is later undone, which comparing the sizes before and after would miss.
  uitest::SizeRecorder sizes(window.get());
  BuildBar(TwoBlocks());
  ASSERT_TRUE(RunLoopUntil([&] { return Record(0).ready && Record(1).ready; }));
  // Being ready is not enough for a mark; a block has to be opened.
  EXPECT_FALSE(Block(0)->Marked());
  EXPECT_FALSE(Block(1)->Marked());

  ClickBlock(0);
  EXPECT_TRUE(Block(0)->Marked());
  EXPECT_FALSE(Block(1)->Marked());
  ClickBlock(1);
  EXPECT_FALSE(Block(0)->Marked());
  EXPECT_TRUE(Block(1)->Marked());
  // The mark shows in the accent colour.
  QImage drawn(Block(1)->boundingRect().size().toSize(), QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image's pixels are read.
    QPainter painter(&drawn);
    Block(1)->paint(&painter, nullptr, nullptr);
  }
  // The sample lies one pixel in from the left edge at half height, and the mask limits the
  // comparison to red, green and blue.
  EXPECT_EQ(drawn.pixelColor(1, drawn.height() / 2).rgb() & 0xFFFFFF,
            TvxBitmapButton::AccentColor().rgb() & 0xFFFFFF);

  Probe(*window).ShowViewer();
  ClickBlock(1);
  ASSERT_TRUE(Probe(*window).Design().PreviewScrollBox->Visible());
  EXPECT_TRUE(Block(1)->Marked());
  // Gives deferred layout work a chance to run, so that a late resize would show up in the checks
  // that follow.
  ASSERT_TRUE(RunIdles());
  EXPECT_EQ(window->size(), size);
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(sizes.Seen().empty())
      << sizes.Seen().front().width() << " x " << sizes.Seen().front().height();
}

TEST_F(BlockBarTest, StartupFetchesTheDirectoryFileAndTheBarAppearsWithItsPictures) {
  PublishTwoCatalogues();
  QImage blue(5, 5, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  fs::create_directories(server->Root() / "img");
  ASSERT_TRUE(blue.save(QString::fromStdString((server->Root() / "img/a.png").string())));
  // The pictures differ in size, 5 by 5 against 7 by 7, so the bitmap checks below would notice if
  // they landed on the wrong buttons.
  ASSERT_TRUE(
      blue.scaled(7, 7).save(QString::fromStdString((server->Root() / "img/b.png").string())));
  WriteFileBytes(scratch / "ddf.txt",
                 "[BLOCK]\nnum=2\ntop=5\n"
                 "[bk1]\ntxt=Scenery\ndb=a.db\ndurl=" +
                     server->Url("db/a.pak") + "\nmurl=" + server->Url("img/a.png") +
                     "\nimg=a.png\n"
                     "[bk2]\ntxt=People\ndb=b.db\ndurl=" +
                     server->Url("db/b.pak") + "\nmurl=" + server->Url("img/b.png") +
                     "\nimg=b.png\n");
  ASSERT_TRUE(PackFile(scratch / "ddf.txt", (server->Root() / "ddf.pak").string()));
  // The fixture has already made the window with an empty address. Replacing the settings and the
  // download hook before Show is still in time, because the fetch starts from there.
  WriteSettings("[DDF]\nurl=" + server->Url("ddf.pak") +
                "\n[WIN]\nwidth=1188\nheight=658\nstate=0\n");
  StartDirectoryDownloadsForReal();

  Show();
  // Both counts are also zero before any work begins, so the button count checked next confirms
  // that the downloads really ran.
  ASSERT_TRUE(RunLoopUntil([&] {
    return *runningDirectoryDownloads == 0 &&
           Probe(*window).BlockBar().RunningCatalogueDownloads() == 0;
  }));
  ASSERT_EQ(Probe(*window).BlockBar().BlockButtons().size(), 2u);
  EXPECT_EQ(Block(0)->Text(), "Scenery");
  EXPECT_EQ(Block(1)->Text(), "People");
  EXPECT_EQ(Block(0)->Bitmap().size(), QSize(5, 5));
  EXPECT_EQ(Block(1)->Bitmap().size(), QSize(7, 7));
  EXPECT_TRUE(Record(0).ready);
  EXPECT_TRUE(Record(1).ready);
  // This test never writes a directory file into the application folder itself, so df.rar can only
  // come from the download.
  EXPECT_TRUE(fs::exists(folder / "df.rar"));
  EXPECT_TRUE(fs::exists(cache / "a.png"));

  ClickBlock(1);
  EXPECT_EQ(Opened(), Block(1));
  EXPECT_EQ(Probe(*window).CatalogueFile(), folder / "b.db");
}

}  // namespace

}  // namespace tessivar
