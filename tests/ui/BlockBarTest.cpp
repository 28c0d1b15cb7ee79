#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "MainFormTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxButtonStrip.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "sync/GetBlocksThread.h"
#include "sync/PackedFile.h"
#include "ui/QtMainThreadDispatcher.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::ContentServer;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;
using uitest::RunIdles;
using uitest::RunLoopUntil;

using RecordFields = std::tuple<int, int, int, int, int, int, int, std::string, bool>;

// The record's fields in their order.
RecordFields Fields(const _tagBlockData& r) {
  return {r.cellWidth, r.cellHeight, r.margin, r.spacing, r.bitmapSize,
          r.kind,      r.index,      r.dbFile, r.ready};
}

// The window at its designed size with the block bar's workers for real: the
// catalogue downloads go to a content server on 127.0.0.1 and their steps
// reach the window through the program's own dispatcher.
class BlockBarTest : public uitest::MainFormTest {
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
    EXPECT_TRUE(RunLoopUntil([&] {
      return window->RunningCatalogueDownloads() == 0 && *runningDirectoryDownloads == 0;
    }));
    window.reset();
  }

  void Show() {
    window->show();
    ASSERT_TRUE(RunIdles());
  }

  // A catalogue packed the way the content server publishes it, its one row
  // captioned `caption`; its plain bytes are kept in `published`.
  void PublishCatalogue(const std::string& path, const std::string& caption) {
    const fs::path packed = server->Root() / path;
    fs::create_directories(packed.parent_path());
    fs::remove(scratch / "plain");
    fixture::WriteCatalogue(scratch / "plain", {{.id = 1, .t1 = "A", .t2 = caption}});
    published[caption] = ReadFileBytes(scratch / "plain");
    ASSERT_TRUE(PackFile(scratch / "plain", packed.string()));
  }
  std::map<std::string, std::string> published;

  // The directory file in place, the way the directory download leaves it.
  std::string WriteDirectoryFile(const std::string& text) {
    const std::string path = folder / "df.rar";
    WriteFileBytes(path, text);
    return path;
  }

  void BuildBar(const std::string& directoryText) {
    window->BuildBlockBar(WriteDirectoryFile(directoryText));
  }

  TvxBitmapButton* Block(std::size_t index) const {
    return Probe(*window).BlockButtons().at(index);
  }
  const _tagBlockData& Record(std::size_t index) const {
    return Probe(*window).BlockRecords().at(index);
  }

  void ClickBlock(std::size_t index) const { Probe(*window).ClickCentre(*Block(index)); }

  bool SpinnerRuns() const { return Probe(*window).SpinnerRuns(); }
  bool SpinnerStopped() const {
    return !Probe(*window).AniIndicator1()->Visible() && !Probe(*window).AniIndicator1()->Enabled();
  }

  // The whole start-up chain: the directory download is the real worker.
  void StartDirectoryDownloadsForReal() {
    window->Workers.StartDirectoryDownload = [this](const std::string& file,
                                                    const std::string& url) {
      ++*runningDirectoryDownloads;
      GetBlocksThread::Launch(*window, file, url, {}, {},
                              [running = runningDirectoryDownloads] { --*running; });
    };
  }

  // Two blocks whose catalogues the server publishes; the bar stands at the
  // top of the panel, where a click reaches it.
  std::string TwoBlocks() const {
    return "[BLOCK]\nnum=2\ntop=5\n"
           "[bk1]\ntxt=Scenery\ndb=a.db\ndurl=" +
           server->Url("db/a.pak") +
           "\n"
           "[bk2]\ntxt=People\ndb=b.db\ndurl=" +
           server->Url("db/b.pak") + "\n";
  }

  void PublishTwoCatalogues() {
    PublishCatalogue("db/a.pak", "catalogue a");
    PublishCatalogue("db/b.pak", "catalogue b");
  }

  TempFolder cache;
  TempFolder scratch;
  QtMainThreadDispatcher dispatcher;
  std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>(scratch.Path() / "site");
  std::shared_ptr<std::atomic<int>> runningDirectoryDownloads =
      std::make_shared<std::atomic<int>>(0);
  std::unique_ptr<TFormMain> window;
};

TEST_F(BlockBarTest, WithTheDefaultsTheButtonsStandOneStepApartFromTheLeftEdge) {
  BuildBar("[BLOCK]\nnum=2\n[bk1]\ntxt=Scenery\n[bk2]\ntxt=People\n");

  ASSERT_EQ(Probe(*window).BlockButtons().size(), 2u);
  const struct {
    double x;
    const char* caption;
  } expected[] = {{260, "Scenery"}, {440, "People"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TvxBitmapButton* button = Block(i);
    // In the bar's strip on the top panel, placed in the panel's coordinates.
    EXPECT_EQ(button->parentItem(), Probe(*window).BlockStrip()->Content());
    EXPECT_EQ(Probe(*window).BlockStrip()->parentItem(), Probe(*window).TopToolPanel());
    EXPECT_EQ(button->mapToItem(Probe(*window).TopToolPanel(), QPointF()),
              QPointF(expected[i].x, 80));
    EXPECT_EQ(button->X(), expected[i].x);
    EXPECT_EQ(button->Y(), 80);
    EXPECT_EQ(button->Width(), 100);
    EXPECT_EQ(button->Height(), 30);
    EXPECT_EQ(button->BitmapSize(), 80);
    EXPECT_EQ(button->Text(), expected[i].caption);
    EXPECT_TRUE(button->Bitmap().isNull());
    // The picture stands above the caption.
    EXPECT_LE(button->BitmapRect().bottom(), button->CaptionRect().top());
    EXPECT_EQ(Fields(Record(i)),
              RecordFields(100, 120, 30, 20, 100, 0, static_cast<int>(i), "", false));
  }
  EXPECT_EQ(Probe(*window).ButtonImageWorkers().size(), 2u);
  for (const auto& worker : Probe(*window).ButtonImageWorkers()) EXPECT_FALSE(worker);
  EXPECT_EQ(Probe(*window).CurrentBlock(), -1);
  // Neither block names a catalogue URL.
  EXPECT_EQ(window->RunningCatalogueDownloads(), 0);
}

TEST_F(BlockBarTest, TakesTheBarGeometryAndEachBlocksRecordFromTheDirectoryFile) {
  BuildBar(
      "[BLOCK]\nnum=3\nw=120\nh=60\nsize=50\nspace=10\nleft=5\ntop=7\n"
      "[bk1]\ntxt=Movies\ntype=1\ndb=m.db\nw=150\nh=170\nleft=12\nspace=8\nsize=90\n"
      "[bk2]\ntxt=Up\ndb=../up.db\n"
      "[bk3]\n");

  ASSERT_EQ(Probe(*window).BlockButtons().size(), 3u);
  const double xs[] = {135, 265, 395};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Block(i)->X(), xs[i]);
    EXPECT_EQ(Block(i)->Y(), 7);
    EXPECT_EQ(Block(i)->Width(), 120);
    EXPECT_EQ(Block(i)->Height(), 60);
    EXPECT_EQ(Block(i)->BitmapSize(), 50);
  }
  EXPECT_EQ(Fields(Record(0)), RecordFields(150, 170, 12, 8, 90, 1, 0, "m.db", false));
  // A catalogue name that would leave the application folder counts as none.
  EXPECT_EQ(Fields(Record(1)), RecordFields(100, 120, 30, 20, 100, 0, 1, "", false));
  EXPECT_EQ(Block(2)->Text(), "");
  EXPECT_EQ(Probe(*window).ButtonImageWorkers().size(), 3u);
}

TEST_F(BlockBarTest, NoBlockCountOrNoDirectoryFileMeansNoButtonsAndNoDownloads) {
  PublishCatalogue("db/a.pak", "catalogue a");
  const std::string block = "[bk1]\ntxt=A\ndb=a.db\ndurl=" + server->Url("db/a.pak") + "\n";
  const struct {
    const char* name;
    std::string directory;  // "" = no directory file at all
  } cases[] = {
      {"num 0", "[BLOCK]\nnum=0\n" + block},
      {"negative num", "[BLOCK]\nnum=-2\n" + block},
      {"no BLOCK section", block},
      {"no directory file", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bare = MakeWindow();
    const auto childrenBefore = Probe(*bare).TopToolPanel()->childItems().size();
    fs::remove(folder / "df.rar");
    if (!c.directory.empty()) WriteDirectoryFile(c.directory);
    bare->BuildBlockBar(folder / "df.rar");

    EXPECT_TRUE(Probe(*bare).BlockButtons().empty());
    EXPECT_TRUE(Probe(*bare).ButtonImageWorkers().empty());
    EXPECT_EQ(Probe(*bare).TopToolPanel()->childItems().size(), childrenBefore);
    EXPECT_EQ(bare->RunningCatalogueDownloads(), 0);
  }
  EXPECT_TRUE(server->Requests().empty());
}

TEST_F(BlockBarTest, CataloguesAreDownloadedIntoTheAppFolderAndTheirBlocksBecomeReady) {
  PublishTwoCatalogues();
  PublishCatalogue("db/x.pak", "catalogue x");
  BuildBar(
      "[BLOCK]\nnum=4\n"
      "[bk1]\ntxt=Scenery\ndb=a.db\ndurl=" +
      server->Url("db/a.pak") + "\n[bk2]\ntxt=People\ndb=b.db\ndurl=" + server->Url("db/b.pak") +
      "\n[bk3]\ntxt=NoUrl\ndb=c.db\n"
      "[bk4]\ntxt=Escape\ndb=../x.db\ndurl=" +
      server->Url("db/x.pak") + "\n");
  ASSERT_TRUE(RunLoopUntil([&] { return window->RunningCatalogueDownloads() == 0; }));

  EXPECT_TRUE(Record(0).ready);
  EXPECT_TRUE(Record(1).ready);
  EXPECT_FALSE(Record(2).ready);
  EXPECT_FALSE(Record(3).ready);
  EXPECT_EQ(ReadFileBytes(folder / "a.db"), published.at("catalogue a"));
  EXPECT_EQ(ReadFileBytes(folder / "b.db"), published.at("catalogue b"));
  EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "x.db"));
  const std::vector<std::string> requested = server->RequestedPaths();
  EXPECT_EQ(std::set<std::string>(requested.begin(), requested.end()),
            (std::set<std::string>{"/db/a.pak", "/db/b.pak"}));
  // Arriving opens nothing while nobody waits for it.
  EXPECT_EQ(Probe(*window).PendingBlock(), nullptr);
  EXPECT_TRUE(LastOpenedBlock.isNull());
  EXPECT_TRUE(Probe(*window).CatalogueFile().empty());
  EXPECT_TRUE(SpinnerStopped());
}

TEST_F(BlockBarTest, ClickOnABlockWhoseCatalogueIsLateSpinsAndOpensItWhenItArrives) {
  PublishTwoCatalogues();
  server->Stall("db/a.pak");
  Show();
  const int height = window->height();
  BuildBar(TwoBlocks());
  ASSERT_TRUE(RunLoopUntil([&] { return Record(1).ready; }));

  // A second click on the waiting block waits again.
  for (int click = 0; click < 2; ++click) {
    ClickBlock(0);
    EXPECT_EQ(Probe(*window).PendingBlock(), Block(0));
    EXPECT_EQ(Probe(*window).CurrentBlock(), 0);
    EXPECT_TRUE(SpinnerRuns());
    EXPECT_TRUE(LastOpenedBlock.isNull());
  }

  server->ClearFault("db/a.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return LastOpenedBlock == Block(0); }));
  EXPECT_EQ(Probe(*window).PendingBlock(), nullptr);
  EXPECT_TRUE(SpinnerStopped());
  EXPECT_EQ(Probe(*window).CatalogueFile(), folder / "a.db");
  EXPECT_EQ(Probe(*window).CatalogueTable(), "pic_new");
  EXPECT_EQ(Probe(*window).SelectedBlock(), "Scenery");
  EXPECT_EQ(Probe(*window).TextGuid()->Text(), "Scenery");
  EXPECT_DOUBLE_EQ(Probe(*window).TextGuid()->Width(), Probe(*window).TextGuid()->TextWidth() + 10);
  EXPECT_FALSE(Probe(*window).BtnReturn()->Visible());
  EXPECT_TRUE(Probe(*window).PreviewScrollBox()->Visible());
  EXPECT_TRUE(RunLoopUntil([&] { return window->height() == height; }));
}

TEST_F(BlockBarTest, AnotherBlockArrivingStopsTheSpinnerButOpensOnlyTheWaitingOne) {
  PublishTwoCatalogues();
  server->Stall("db/a.pak");
  server->Stall("db/b.pak");
  Show();
  BuildBar(TwoBlocks());
  ClickBlock(0);
  ClickBlock(1);
  EXPECT_EQ(Probe(*window).PendingBlock(), Block(1));
  EXPECT_EQ(Probe(*window).CurrentBlock(), 1);

  server->ClearFault("db/a.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return Record(0).ready; }));
  EXPECT_TRUE(SpinnerStopped());
  EXPECT_TRUE(LastOpenedBlock.isNull());
  EXPECT_EQ(Probe(*window).PendingBlock(), Block(1));
  EXPECT_TRUE(Probe(*window).CatalogueFile().empty());

  server->ClearFault("db/b.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return LastOpenedBlock == Block(1); }));
  EXPECT_EQ(Probe(*window).CatalogueFile(), folder / "b.db");
  EXPECT_EQ(Probe(*window).SelectedBlock(), "People");
  EXPECT_EQ(Probe(*window).PendingBlock(), nullptr);
}

TEST_F(BlockBarTest, OpeningAReadyBlockForgetsTheWaitingOne) {
  PublishTwoCatalogues();
  server->Stall("db/b.pak");
  Show();
  BuildBar(TwoBlocks());
  ASSERT_TRUE(RunLoopUntil([&] { return Record(0).ready; }));
  ClickBlock(1);
  ASSERT_EQ(Probe(*window).PendingBlock(), Block(1));

  ClickBlock(0);
  EXPECT_EQ(LastOpenedBlock, Block(0));
  EXPECT_EQ(Probe(*window).PendingBlock(), nullptr);
  EXPECT_FALSE(Probe(*window).AniIndicator1()->Visible());

  server->ClearFault("db/b.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return Record(1).ready; }));
  EXPECT_EQ(LastOpenedBlock, Block(0));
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
  ASSERT_EQ(LastOpenedBlock, Block(0));

  window->ShowViewer();
  Probe(*window).SetSelectedCategory("Lakes");
  Probe(*window).BtnReturn()->SetVisible(true);
  // Opening the block anew would set the table again.
  Probe(*window).SetCatalogueTable("untouched");
  ClickBlock(0);

  EXPECT_TRUE(Probe(*window).PreviewScrollBox()->Visible());
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_EQ(Probe(*window).SelectedCategory(), "");
  EXPECT_EQ(Probe(*window).TextGuid()->Text(), "Scenery");
  EXPECT_FALSE(Probe(*window).BtnReturn()->Visible());
  EXPECT_EQ(Probe(*window).CatalogueTable(), "untouched");
  EXPECT_TRUE(RunLoopUntil([&] { return window->height() == height; }));

  // With the image layer hidden the click does nothing at all.
  Probe(*window).GUIObjectLayerImage()->SetVisible(false);
  Probe(*window).SetSelectedCategory("Lakes");
  ClickBlock(0);
  EXPECT_EQ(Probe(*window).SelectedCategory(), "Lakes");
  EXPECT_FALSE(Probe(*window).GUIObjectLayerImage()->Visible());
}

// The open block's button is marked, and only it: the mark moves with the
// block opened and stays while a click leaves another block waiting. Opening
// and going back lay the scene out without touching the window's size.
TEST_F(BlockBarTest, TheOpenBlocksButtonIsMarkedAndTheWindowKeepsItsSize) {
  PublishTwoCatalogues();
  Show();
  const QSize size = window->size();
  uitest::SizeRecorder sizes(window.get());
  BuildBar(TwoBlocks());
  ASSERT_TRUE(RunLoopUntil([&] { return Record(0).ready && Record(1).ready; }));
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
    QPainter painter(&drawn);
    Block(1)->paint(&painter, nullptr, nullptr);
  }
  EXPECT_EQ(drawn.pixelColor(1, drawn.height() / 2).rgb() & 0xFFFFFF,
            TvxBitmapButton::AccentColor().rgb() & 0xFFFFFF);

  window->ShowViewer();
  ClickBlock(1);
  ASSERT_TRUE(Probe(*window).PreviewScrollBox()->Visible());
  EXPECT_TRUE(Block(1)->Marked());
  ASSERT_TRUE(RunIdles());
  EXPECT_EQ(window->size(), size);
  EXPECT_TRUE(sizes.Seen().empty())
      << sizes.Seen().front().width() << " x " << sizes.Seen().front().height();
}

// A bar wider than its room between the "..." button and the title buttons
// is clipped there and scrolls, with arrows that show only then.
TEST_F(BlockBarTest, ABarWiderThanTheWindowScrollsWithTheWheelAndItsArrows) {
  Show();
  std::string directory = "[BLOCK]\nnum=12\ntop=5\n";
  for (int n = 1; n <= 12; ++n)
    directory += "[bk" + std::to_string(n) + "]\ntxt=B" + std::to_string(n) + "\n";
  BuildBar(directory);
  TvxButtonStrip* strip = Probe(*window).BlockStrip();
  ASSERT_NE(strip, nullptr);
  TvxHudPanel* panel = Probe(*window).TopToolPanel();
  const QRectF room = strip->mapRectToItem(panel, strip->boundingRect());
  // Clear of the "..." button and of the leftmost title button.
  EXPECT_GE(room.left(), Probe(*window).Button4()->X() + Probe(*window).Button4()->Width());
  EXPECT_LE(room.right(), Probe(*window).BtnAddLocalPic()->X());
  EXPECT_TRUE(strip->flags() & QGraphicsItem::ItemClipsChildrenToShape);
  ASSERT_TRUE(strip->ArrowLeft()->isVisible());
  ASSERT_TRUE(strip->ArrowRight()->isVisible());
  ASSERT_GT(strip->MaxOffset(), 0);

  const auto leftOf = [&](std::size_t i) { return Block(i)->mapToItem(panel, QPointF()).x(); };
  const double first = leftOf(0);
  // Scrolling back from the start does nothing.
  Probe(*window).ClickCentre(*strip->ArrowLeft());
  EXPECT_EQ(leftOf(0), first);
  Probe(*window).ClickCentre(*strip->ArrowRight());
  EXPECT_EQ(leftOf(0), first - TvxButtonStrip::kStep);

  // The wheel over the bar, one notch down: further towards the end.
  QWidget* viewport = Probe(*window).dxSceneMain()->viewport();
  const QPoint over = Probe(*window).InView(*panel, {room.center().x(), 2});
  QWheelEvent notch(QPointF(over), QPointF(viewport->mapToGlobal(over)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &notch);
  EXPECT_EQ(leftOf(0), first - 2 * TvxButtonStrip::kStep);

  // At its end the last button stands clear of the right arrow, and no
  // further scrolling passes it.
  strip->ScrollBy(100000);
  const QRectF last = Block(11)->mapRectToItem(strip, Block(11)->boundingRect());
  EXPECT_EQ(last.right(), strip->Width() - TvxButtonStrip::kArrowWidth);

  // Once the window is wide enough for the whole bar the arrows go and the
  // bar is back at its start.
  window->resize(3000, window->height());
  ASSERT_TRUE(RunLoopUntil([&] { return !strip->ArrowRight()->isVisible(); }));
  EXPECT_FALSE(strip->ArrowLeft()->isVisible());
  EXPECT_EQ(strip->Offset(), 0);
  EXPECT_EQ(leftOf(0), first);
}

// Two downloads of one catalogue would write the same files at once.
TEST_F(BlockBarTest, BlocksSharingACatalogueFetchItOnceAndBecomeReadyTogether) {
  PublishCatalogue("db/s.pak", "shared catalogue");
  PublishCatalogue("db/s2.pak", "other copy");
  server->Stall("db/s.pak");
  Show();
  BuildBar("[BLOCK]\nnum=2\ntop=5\n[bk1]\ntxt=First\ndb=s.db\ndurl=" + server->Url("db/s.pak") +
           "\n[bk2]\ntxt=Second\ndb=s.db\ndurl=" + server->Url("db/s2.pak") + "\n");
  ClickBlock(1);
  ASSERT_EQ(Probe(*window).PendingBlock(), Block(1));

  server->ClearFault("db/s.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return LastOpenedBlock == Block(1); }));
  EXPECT_TRUE(Record(0).ready);
  EXPECT_TRUE(Record(1).ready);
  EXPECT_EQ(Probe(*window).CatalogueFile(), folder / "s.db");
  EXPECT_EQ(ReadFileBytes(folder / "s.db"), published.at("shared catalogue"));
  ASSERT_TRUE(RunLoopUntil([&] { return window->RunningCatalogueDownloads() == 0; }));
  EXPECT_EQ(server->RequestedPaths(), std::vector<std::string>{"/db/s.pak"});
}

TEST_F(BlockBarTest, LoadBlockImagePutsAReadablePictureOnTheButton) {
  BuildBar("[BLOCK]\nnum=2\n[bk1]\ntxt=A\n[bk2]\ntxt=B\n");
  QImage red(6, 4, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(cache / "a.png")));
  WriteFileBytes(cache / "b.png", "not a picture");

  window->LoadBlockImage(0, cache / "a.png");
  window->LoadBlockImage(1, cache / "b.png");
  window->LoadBlockImage(1, cache / "missing.png");
  // No such buttons: nothing happens.
  window->LoadBlockImage(2, cache / "a.png");
  window->LoadBlockImage(-1, cache / "a.png");

  const QImage loaded = Block(0)->Bitmap();
  EXPECT_EQ(loaded.size(), QSize(6, 4));
  EXPECT_EQ(loaded.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_TRUE(Block(1)->Bitmap().isNull());
}

TEST_F(BlockBarTest, StartupFetchesTheDirectoryFileAndTheBarAppearsWithItsPictures) {
  PublishTwoCatalogues();
  QImage blue(5, 5, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  fs::create_directories(server->Root() / "img");
  ASSERT_TRUE(blue.save(QString::fromStdString((server->Root() / "img/a.png").string())));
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
  WriteSettings("[DDF]\nurl=" + server->Url("ddf.pak") +
                "\n[WIN]\nwidth=1188\nheight=658\nstate=0\n");
  StartDirectoryDownloadsForReal();

  Show();
  ASSERT_TRUE(RunLoopUntil(
      [&] { return *runningDirectoryDownloads == 0 && window->RunningCatalogueDownloads() == 0; }));
  ASSERT_EQ(Probe(*window).BlockButtons().size(), 2u);
  EXPECT_EQ(Block(0)->Text(), "Scenery");
  EXPECT_EQ(Block(1)->Text(), "People");
  EXPECT_EQ(Block(0)->Bitmap().size(), QSize(5, 5));
  EXPECT_EQ(Block(1)->Bitmap().size(), QSize(7, 7));
  EXPECT_TRUE(Record(0).ready);
  EXPECT_TRUE(Record(1).ready);
  EXPECT_TRUE(fs::exists(folder / "df.rar"));
  EXPECT_TRUE(fs::exists(cache / "a.png"));

  ClickBlock(1);
  EXPECT_EQ(LastOpenedBlock, Block(1));
  EXPECT_EQ(Probe(*window).CatalogueFile(), folder / "b.db");
}

}  // namespace

}  // namespace tessivar
