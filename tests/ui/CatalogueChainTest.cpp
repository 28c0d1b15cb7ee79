// Catalogues that are more than data, or too large, against the real window:
// the earlier catalogue stays shown, the grid stays within its bound, and the
// window goes on answering.
#include "SiteChainTest.h"
#include "catalogue/HostileCatalogues.h"
#include "support/CatalogueFixture.h"
#include "sync/GetDBThread.h"

namespace tessivar {

namespace uitest {

namespace {

class CatalogueChainTest : public SiteChainTest {
 protected:
  // The catalogue `sql` makes, served packed in place of the first block's.
  void ServeAsFirstCatalogue(const std::string& sql) const {
    const std::string made = scratch / "made.db";
    fs::remove(made);
    fixture::RunSql(made, sql);
    ASSERT_TRUE(PackFile(made, (server->Root() / "blocks/b1.db").string()));
  }

  // A new window on the site, in place of the one before, with its first
  // block open; nullptr when it did not get that far in time.
  TFormMain* OpenFirstBlockOfNewWindow() {
    CloseWindows();
    TFormMain& window = StartWindow();
    if (!RunLoopUntil([&] { return Started(window); })) return nullptr;
    ClickBlock(window, 0);
    if (!RunLoopUntil([&] {
          return Probe(window).BlockBar().LastOpenedBlock() ==
                 Probe(window).BlockBar().BlockButtons()[0];
        }))
      return nullptr;
    return &window;
  }

  // Every block ready and the directory download over, for any window.
  bool Started(TFormMain& window) const {
    return *runningDirectoryDownloads == 0 && Probe(window).BlockBar().AllBlocksReady();
  }

  // The catalogues asked of the server so far.
  std::size_t CatalogueRequests() const {
    std::size_t count = 0;
    for (const std::string& path : RequestedPaths("/blocks/"))
      if (path.ends_with(".db")) ++count;
    return count;
  }

  static int ShownCells(TFormMain& window) {
    int shown = 0;
    for (const TPreviewCell& cell : Probe(window).Grid()->Cells())
      if (cell.button->Visible()) ++shown;
    return shown;
  }
};

TEST_F(CatalogueChainTest, ACatalogueThatIsMoreThanDataLeavesTheEarlierOneShown) {
  ASSERT_NE(StartOnTwoBlockSite(), nullptr);
  const std::string earlier = ReadFileBytes(folder / "b1.db");
  for (const auto& hostile : fixture::kHostileCatalogues) {
    SCOPED_TRACE(hostile.what);
    ServeAsFirstCatalogue(hostile.sql);
    TFormMain* window = OpenFirstBlockOfNewWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ReadFileBytes(folder / "b1.db"), earlier);
    EXPECT_EQ(ShownCells(*window), 2);
    EXPECT_NE(Cell(*window, "Birds"), nullptr);
    EXPECT_TRUE(RunIdles());
  }
}

TEST_F(CatalogueChainTest, AGridShowsNoMoreCellsThanItsBound) {
  ASSERT_NE(StartOnTwoBlockSite(), nullptr);
  const RefusingPort down;
  const int rows = TImageDBPreview::kMostCells + 50;
  ServeAsFirstCatalogue(std::string(fixture::kCatalogueSchema) +
                        "insert into pic_new (ID, T1, T2, durl) with recursive n(i) as "
                        "(select 1 union all select i + 1 from n limit " +
                        std::to_string(rows) + ") select i, 'Animals', 'c' || i, '" + down.Url("") +
                        "' || i || '.jpg' from n;");
  TFormMain* window = OpenFirstBlockOfNewWindow();
  ASSERT_NE(window, nullptr);

  EXPECT_EQ(ShownCells(*window), TImageDBPreview::kMostCells);
  // Newest first: the rows past the bound are the oldest.
  EXPECT_NE(Cell(*window, QString("c%1").arg(rows)), nullptr);
  EXPECT_EQ(Cell(*window, QStringLiteral("c50")), nullptr);
  EXPECT_TRUE(RunIdles());
}

// Thirty blocks: a few catalogue downloads at a time, and a window closed
// while they wait at the server stops them and starts no more.
TEST_F(CatalogueChainTest, ManyBlocksFetchAFewCataloguesAtATime) {
  constexpr int kBlocks = 30;
  std::vector<std::string> paths;
  paths.reserve(kBlocks);
  for (int block = 0; block < kBlocks; ++block)
    paths.push_back("Block" + std::to_string(100 + block) + "/Cats/p.png");
  std::vector<SourcePicture> pictures;
  pictures.reserve(paths.size());
  for (const std::string& path : paths) pictures.push_back({path.c_str(), 4, 4, Qt::red});
  DrawSource(pictures);
  Publish();
  PointSettingsAt(server->Url("ddf.txt"));
  const auto catalogue = [](int block) { return "blocks/b" + std::to_string(block + 1) + ".db"; };
  for (int block = 0; block < kBlocks; ++block) server->Stall(catalogue(block));

  StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] {
    return *runningDirectoryDownloads == 0 && CatalogueRequests() == kCatalogueDownloadsAtOnce;
  }));
  windows.clear();
  EXPECT_EQ(CatalogueRequests(), std::size_t{kCatalogueDownloadsAtOnce});

  for (int block = 0; block < kBlocks; ++block) server->ClearFault(catalogue(block));
  TFormMain& window = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return Started(window); }));
  EXPECT_EQ(Probe(window).BlockBar().BlockRecords().size(), std::size_t{kBlocks});
}

}  // namespace

}  // namespace uitest

}  // namespace tessivar
