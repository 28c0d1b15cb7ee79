// The block bar on the designed controls of a bare form, with no main window:
// a recording window stands in for the host and for the port the workers
// report to, and the catalogue downloads are real, served on 127.0.0.1.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "MainFormTestSupport.h"
#include "ServedCatalogues.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxButtonStrip.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxLayout.h"
#include "scene/TvxScrollArrow.h"
#include "sync/GetDBThread.h"
#include "sync/MainWindowPort.h"
#include "sync/PackedFile.h"
#include "sync/PreviewPassPool.h"
#include "sync/WindowLink.h"
#include "ui/BlockBarPage.h"
#include "ui/BlockBarPageHost.h"
#include "ui/MainFormDesign.h"
#include "ui/QtMainThreadDispatcher.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;
using uitest::RunIdles;
using uitest::RunLoopUntil;

// How many threads the process has now.
std::size_t ProcessThreads() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

using RecordFields = std::tuple<int, int, int, int, int, int, int, std::string, bool>;

// The record's fields in their order.
RecordFields Fields(const _tagBlockData& r) {
  return {r.cellWidth, r.cellHeight, r.margin, r.spacing, r.bitmapSize,
          r.kind,      r.index,      r.dbFile, r.ready};
}

// The window as the bar sees it: the host's requests are recorded in order
// ("chosen 1", "spinner on", "open 1 b.db People", "arrange", "return"), and
// the workers' steps for the bar are handed to it.
class RecordingWindow : public BlockBarPageHost, public MainWindowPort {
 public:
  void ReturnToOpenGrid() override { requests.push_back("return"); }
  void BlockChosen(std::int32_t blockIndex) override {
    requests.push_back("chosen " + std::to_string(blockIndex));
  }
  void TurnBlockSpinner(bool on) override { requests.push_back(on ? "spinner on" : "spinner off"); }
  void OpenBlockGrid(const _tagBlockData& block, const QString& caption) override {
    requests.push_back("open " + std::to_string(block.index) + " " + block.dbFile + " " +
                       caption.toStdString());
    if (failOpening) throw std::runtime_error("the grid cannot be built");
  }
  void ArrangeWindow() override { requests.push_back("arrange"); }

  void BuildBlockBar(const std::string& directoryFile) override {
    bar->BuildBlockBar(directoryFile);
  }
  void LoadBlockImage(int blockIndex, const std::string& imagePath) override {
    bar->LoadBlockImage(blockIndex, imagePath);
  }
  void CatalogueArrived(int blockIndex, const std::string& catalogFile) override {
    bar->CatalogueArrived(blockIndex, catalogFile);
  }
  // No grid is open: the preview passes go on.
  bool SetPreviewImage(int, int, const std::string&) override { return true; }
  Task CurrentSelection() override { return {}; }
  void ClearPictures() override {}
  void AddStripPicture(const std::string&, const std::string&, std::int32_t) override {}
  void ShowLoading() override {}
  void ShowDownloadsFailed() override {}
  void DirectoryFileFetched(DirectoryFileSource) override {}

  BlockBarPage* bar = nullptr;
  std::vector<std::string> requests;
  // OpenBlockGrid throws, as a grid that cannot be built would.
  bool failOpening = false;
};

// The designed controls on a form of their own, and the bar on them.
struct BareBar {
  BareBar() { window.bar = &page; }
  ~BareBar() { link->Cut(); }

  QWidget form;
  MainFormDesign design = BuildMainFormDesign(form);
  RecordingWindow window;
  std::shared_ptr<WindowLink> link = std::make_shared<WindowLink>(window);
  BlockBarPage page{
      {design.TopToolPanel, design.Button4, design.BtnAddLocalPic}, window, window, link};
};

class BlockBarPageTest : public uitest::MainFormTest, protected uitest::ServedCatalogues {
 protected:
  BlockBarPageTest() { CacheFolder = cache.Slashed(); }

  ~BlockBarPageTest() override {
    // Stopping the server releases every held answer, so each download ends.
    server.reset();
    EXPECT_TRUE(RunLoopUntil([&] { return Bar().RunningCatalogueDownloads() == 0; }));
  }

  void Show() {
    bare->form.show();
    ASSERT_TRUE(RunIdles());
  }

  void BuildBar(const std::string& directoryText) {
    Bar().BuildBlockBar(uitest::WriteDirectoryFile(folder, directoryText));
  }

  BlockBarPage& Bar() const { return bare->page; }
  const MainFormDesign& Design() const { return bare->design; }
  const std::vector<std::string>& Requests() const { return bare->window.requests; }
  TvxBitmapButton* Block(std::size_t index) const { return Bar().BlockButtons().at(index); }
  const _tagBlockData& Record(std::size_t index) const { return Bar().BlockRecords().at(index); }

  // Where point `at` of `control` shows in the scene's view.
  QPoint InView(const QGraphicsItem& control, QPointF at) const {
    return Design().dxSceneMain->mapFromScene(control.mapToScene(at));
  }
  // A real mouse click on the middle of `control`.
  void ClickCentre(const QGraphicsItem& control) const {
    scenetest::Click(Design().dxSceneMain->viewport(),
                     InView(control, control.boundingRect().center()));
  }
  void ClickBlock(std::size_t index) const { ClickCentre(*Block(index)); }

  TempFolder cache;
  QtMainThreadDispatcher dispatcher;
  std::unique_ptr<BareBar> bare = std::make_unique<BareBar>();
};

TEST_F(BlockBarPageTest, WithTheDefaultsTheButtonsStandOneStepApartFromTheLeftEdge) {
  BuildBar("[BLOCK]\nnum=2\n[bk1]\ntxt=Scenery\n[bk2]\ntxt=People\n");

  ASSERT_EQ(Bar().BlockButtons().size(), 2u);
  const struct {
    double x;
    const char* caption;
  } expected[] = {{260, "Scenery"}, {440, "People"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TvxBitmapButton* button = Block(i);
    // In the bar's strip on the top panel, placed in the panel's coordinates.
    EXPECT_EQ(button->parentItem(), Bar().BlockStrip()->Content());
    EXPECT_EQ(Bar().BlockStrip()->parentItem(), Design().TopToolPanel);
    EXPECT_EQ(button->mapToItem(Design().TopToolPanel, QPointF()), QPointF(expected[i].x, 80));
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
  EXPECT_EQ(Bar().PreviewPasses(), nullptr);
  // No block is chosen.
  EXPECT_TRUE(Requests().empty());
  // Neither block names a catalogue URL.
  EXPECT_EQ(Bar().RunningCatalogueDownloads(), 0);
}

TEST_F(BlockBarPageTest, TakesTheBarGeometryAndEachBlocksRecordFromTheDirectoryFile) {
  BuildBar(
      "[BLOCK]\nnum=3\nw=120\nh=60\nsize=50\nspace=10\nleft=5\ntop=7\n"
      "[bk1]\ntxt=Movies\ntype=1\ndb=m.db\nw=150\nh=170\nleft=12\nspace=8\nsize=90\n"
      "[bk2]\ntxt=Up\ndb=../up.db\n"
      "[bk3]\n");

  ASSERT_EQ(Bar().BlockButtons().size(), 3u);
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
}

TEST_F(BlockBarPageTest, NoBlockCountOrNoDirectoryFileMeansNoButtonsAndNoDownloads) {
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
    bare = std::make_unique<BareBar>();
    const auto childrenBefore = Design().TopToolPanel->childItems().size();
    fs::remove(folder / "df.rar");
    if (!c.directory.empty()) uitest::WriteDirectoryFile(folder, c.directory);
    Bar().BuildBlockBar(folder / "df.rar");

    EXPECT_TRUE(Bar().BlockButtons().empty());
    EXPECT_EQ(Bar().PreviewPasses(), nullptr);
    EXPECT_EQ(Design().TopToolPanel->childItems().size(), childrenBefore);
    EXPECT_EQ(Bar().RunningCatalogueDownloads(), 0);
  }
  EXPECT_TRUE(server->Requests().empty());
}

TEST_F(BlockBarPageTest, CataloguesAreDownloadedIntoTheAppFolderAndTheirBlocksBecomeReady) {
  PublishTwoCatalogues();
  PublishCatalogue("db/x.pak", "catalogue x");
  BuildBar(
      "[BLOCK]\nnum=4\n"
      "[bk1]\ntxt=Scenery\ndb=a.db\ndurl=" +
      server->Url("db/a.pak") + "\n[bk2]\ntxt=People\ndb=b.db\ndurl=" + server->Url("db/b.pak") +
      "\n[bk3]\ntxt=NoUrl\ndb=c.db\n"
      "[bk4]\ntxt=Escape\ndb=../x.db\ndurl=" +
      server->Url("db/x.pak") + "\n");
  ASSERT_TRUE(RunLoopUntil([&] { return Bar().RunningCatalogueDownloads() == 0; }));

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
  // Arriving opens nothing while nobody waits for it: no grid, no spinner.
  EXPECT_EQ(Bar().PendingBlock(), nullptr);
  EXPECT_EQ(Bar().LastOpenedBlock(), nullptr);
  EXPECT_TRUE(Requests().empty());
}

// What the bar asks of the window, in order, as blocks are clicked and their
// catalogues arrive.
TEST_F(BlockBarPageTest, OpeningABlockAsksTheWindowForItsGridInTurn) {
  PublishTwoCatalogues();
  server->Stall("db/b.pak");
  Show();
  BuildBar(TwoBlocks());
  ASSERT_TRUE(RunLoopUntil([&] { return Record(0).ready; }));
  std::vector<std::string>& requests = bare->window.requests;

  const struct {
    const char* step;
    std::function<void()> act;
    std::vector<std::string> asked;
  } steps[] = {
      {"a ready block", [&] { ClickBlock(0); }, {"chosen 0", "open 0 a.db Scenery", "arrange"}},
      {"the open block again", [&] { ClickBlock(0); }, {"return"}},
      {"a block whose catalogue is late", [&] { ClickBlock(1); }, {"chosen 1", "spinner on"}},
      {"its catalogue arriving",
       [&] {
         server->ClearFault("db/b.pak");
         ASSERT_TRUE(RunLoopUntil([&] { return Bar().LastOpenedBlock() == Block(1); }));
       },
       {"spinner off", "chosen 1", "open 1 b.db People", "arrange"}},
      {"a grid that cannot be built",
       [&] {
         bare->window.failOpening = true;
         ClickBlock(0);
       },
       {"chosen 0", "open 0 a.db Scenery", "arrange"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    requests.clear();
    step.act();
    EXPECT_EQ(requests, step.asked);
  }
  // A block that failed to open is still the one marked, and the next click
  // on it only goes back to its grid.
  EXPECT_EQ(Bar().LastOpenedBlock(), Block(0));
  EXPECT_TRUE(Block(0)->Marked());
  EXPECT_FALSE(Block(1)->Marked());
  EXPECT_EQ(Bar().PendingBlock(), nullptr);
}

// A bar wider than its room between the "..." button and the title buttons
// is clipped there and scrolls, with arrows that show only then.
TEST_F(BlockBarPageTest, ABarWiderThanTheWindowScrollsWithTheWheelAndItsArrows) {
  Show();
  std::string directory = "[BLOCK]\nnum=12\ntop=5\n";
  for (int n = 1; n <= 12; ++n)
    directory += "[bk" + std::to_string(n) + "]\ntxt=B" + std::to_string(n) + "\n";
  BuildBar(directory);
  TvxButtonStrip* strip = Bar().BlockStrip();
  ASSERT_NE(strip, nullptr);
  TvxHudPanel* panel = Design().TopToolPanel;
  const QRectF room = strip->mapRectToItem(panel, strip->boundingRect());
  // Clear of the "..." button and of the leftmost title button.
  EXPECT_GE(room.left(), Design().Button4->X() + Design().Button4->Width());
  EXPECT_LE(room.right(), Design().BtnAddLocalPic->X());
  EXPECT_TRUE(strip->flags() & QGraphicsItem::ItemClipsChildrenToShape);
  ASSERT_TRUE(strip->ArrowLeft()->isVisible());
  ASSERT_TRUE(strip->ArrowRight()->isVisible());
  ASSERT_GT(strip->MaxOffset(), 0);

  const auto leftOf = [&](std::size_t i) { return Block(i)->mapToItem(panel, QPointF()).x(); };
  const double first = leftOf(0);
  // Scrolling back from the start does nothing.
  ClickCentre(*strip->ArrowLeft());
  EXPECT_EQ(leftOf(0), first);
  ClickCentre(*strip->ArrowRight());
  EXPECT_EQ(leftOf(0), first - TvxButtonStrip::kStep);

  // The wheel over the bar, one notch down: further towards the end.
  QWidget* viewport = Design().dxSceneMain->viewport();
  const QPoint over = InView(*panel, {room.center().x(), 2});
  QWheelEvent notch(QPointF(over), QPointF(viewport->mapToGlobal(over)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &notch);
  EXPECT_EQ(leftOf(0), first - 2 * TvxButtonStrip::kStep);

  // At its end the last button stands clear of the right arrow, and no
  // further scrolling passes it.
  strip->ScrollBy(100000);
  const QRectF last = Block(11)->mapRectToItem(strip, Block(11)->boundingRect());
  EXPECT_EQ(last.right(), strip->Width() - TvxButtonStrip::kArrowWidth);

  // Once the form is wide enough for the whole bar the arrows go and the
  // bar is back at its start.
  bare->form.resize(3000, bare->form.height());
  ASSERT_TRUE(RunLoopUntil([&] { return !strip->ArrowRight()->isVisible(); }));
  EXPECT_FALSE(strip->ArrowLeft()->isVisible());
  EXPECT_EQ(strip->Offset(), 0);
  EXPECT_EQ(leftOf(0), first);
}

// Two downloads of one catalogue would write the same files at once.
TEST_F(BlockBarPageTest, BlocksSharingACatalogueFetchItOnceAndBecomeReadyTogether) {
  PublishCatalogue("db/s.pak", "shared catalogue");
  PublishCatalogue("db/s2.pak", "other copy");
  server->Stall("db/s.pak");
  Show();
  BuildBar("[BLOCK]\nnum=2\ntop=5\n[bk1]\ntxt=First\ndb=s.db\ndurl=" + server->Url("db/s.pak") +
           "\n[bk2]\ntxt=Second\ndb=s.db\ndurl=" + server->Url("db/s2.pak") + "\n");
  ClickBlock(1);
  ASSERT_EQ(Bar().PendingBlock(), Block(1));

  server->ClearFault("db/s.pak");
  ASSERT_TRUE(RunLoopUntil([&] { return Bar().LastOpenedBlock() == Block(1); }));
  EXPECT_TRUE(Record(0).ready);
  EXPECT_TRUE(Record(1).ready);
  // Each block that becomes ready ends the wait; the grid opened is the
  // second block's, on the shared file.
  EXPECT_EQ(Requests(),
            (std::vector<std::string>{"chosen 1", "spinner on", "spinner off", "spinner off",
                                      "chosen 1", "open 1 s.db Second", "arrange"}));
  EXPECT_EQ(ReadFileBytes(folder / "s.db"), published.at("shared catalogue"));
  ASSERT_TRUE(RunLoopUntil([&] { return Bar().RunningCatalogueDownloads() == 0; }));
  EXPECT_EQ(server->RequestedPaths(), std::vector<std::string>{"/db/s.pak"});
}

// However many blocks the site has, their catalogues and preview images are
// fetched by a few threads shared by all of them.
TEST_F(BlockBarPageTest, ManyBlocksAreServedByAFewThreads) {
  constexpr int kBlocks = 50;
  std::string directory = "[BLOCK]\nnum=" + std::to_string(kBlocks) + "\n";
  for (int block = 1; block <= kBlocks; ++block) {
    const std::string name = "b" + std::to_string(block);
    const std::string preview = "previews/" + name + ".jpg";
    server->AddFile(preview, "preview of " + name);
    fixture::WriteCatalogue(scratch / name,
                            {{.id = 1, .t1 = "A", .t2 = "x", .durl = server->Url(preview)}});
    fs::create_directories(server->Root() / "db");
    ASSERT_TRUE(PackFile(scratch / name, (server->Root() / "db" / (name + ".pak")).string()));
    directory += "[bk" + std::to_string(block) + "]\ntxt=" + name + "\ndb=" + name +
                 ".db\ndurl=" + server->Url("db/" + name + ".pak") + "\n";
  }
  const std::size_t before = ProcessThreads();
  std::size_t most = before;

  BuildBar(directory);
  ASSERT_TRUE(RunLoopUntil([&] {
    most = std::max(most, ProcessThreads());
    const PreviewPassPool* previews = Bar().PreviewPasses();
    if (!Bar().AllBlocksReady() || previews == nullptr) return false;
    for (int block = 0; block < kBlocks; ++block)
      if (!previews->WaitingForPass(block)) return false;
    return true;
  }));

  EXPECT_LE(most, before + kCatalogueDownloadsAtOnce + PreviewPassPool::kThreads);
  std::set<std::string> previewsFetched;
  for (const std::string& path : server->RequestedPaths())
    if (path.starts_with("/previews/")) previewsFetched.insert(path);
  EXPECT_EQ(previewsFetched.size(), static_cast<std::size_t>(kBlocks));
}

TEST_F(BlockBarPageTest, LoadBlockImagePutsAReadablePictureOnTheButton) {
  BuildBar("[BLOCK]\nnum=2\n[bk1]\ntxt=A\n[bk2]\ntxt=B\n");
  QImage red(6, 4, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(cache / "a.png")));
  WriteFileBytes(cache / "b.png", "not a picture");

  Bar().LoadBlockImage(0, cache / "a.png");
  Bar().LoadBlockImage(1, cache / "b.png");
  Bar().LoadBlockImage(1, cache / "missing.png");
  // No such buttons: nothing happens.
  Bar().LoadBlockImage(2, cache / "a.png");
  Bar().LoadBlockImage(-1, cache / "a.png");

  const QImage loaded = Block(0)->Bitmap();
  EXPECT_EQ(loaded.size(), QSize(6, 4));
  EXPECT_EQ(loaded.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_TRUE(Block(1)->Bitmap().isNull());
}

}  // namespace

}  // namespace tessivar
