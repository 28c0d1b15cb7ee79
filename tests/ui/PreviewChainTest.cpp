// The category grid from start to end: a published site served on 127.0.0.1,
// the block opened by a click, the preview images fetched by the window's own
// preview passes.

#include <QColor>
#include <QImage>

#include <filesystem>
#include <set>
#include <string>

#include "SiteChainTest.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "support/CatalogueFixture.h"
#include "sync/PackedFile.h"
#include "sync/PreviewPassPool.h"
#include "sync/Validators.h"
#include "ui/TImageDBPreview.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::WriteFileBytes;
using uitest::EveryShownCellHasAPicture;
using uitest::LooksLike;
using uitest::RunLoopUntil;
using PreviewChainTest = uitest::SiteChainTest;

TEST_F(PreviewChainTest, OpeningABlockFillsItsCellsOnceFetchedAndAgainFromTheCache) {
  TFormMain* started = StartOnTwoBlockSite();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;

  ClickBlock(window, 0);
  const TImageDBPreview& grid = *Probe(window).Grid();
  ASSERT_TRUE(RunLoopUntil([&] { return EveryShownCellHasAPicture(grid); }));

  // Highest ID first: Birds (its preview made from owl), then Fish (from carp).
  ASSERT_EQ(grid.Cells().size(), 2u);
  const QColor expected[] = {Qt::red, Qt::yellow};
  for (std::size_t cell = 0; cell < 2; ++cell) {
    SCOPED_TRACE(cell);
    const QImage picture = grid.Cells()[cell].button->Bitmap();
    EXPECT_TRUE(LooksLike(picture.pixelColor(picture.rect().center()), expected[cell]));
  }
  // Each preview fetched once (both blocks' workers make their first pass at
  // start; the other block's may still be under way), kept in the cache under
  // block index, ID and its own name, with the validators the server gave
  // beside it.
  ASSERT_TRUE(RunLoopUntil([&] { return RequestedPaths("/previews/").size() == 4u; }));
  const std::set<std::string> fetched = RequestedPaths("/previews/");
  EXPECT_EQ(server->Requests().size(), RequestedPaths().size());
  std::set<std::string> possibleNames;
  for (const TPreviewCell& cell : grid.Cells())
    for (const std::string& path : fetched)
      possibleNames.insert(PreviewImageFileName(0, cell.tag, path));
  std::set<std::string> blockZeroNames;
  for (const std::string& name : testsupport::FolderEntries(cache.Path()))
    if (name.starts_with("0") && !name.ends_with(":validators")) blockZeroNames.insert(name);
  EXPECT_EQ(blockZeroNames.size(), 2u);
  for (const std::string& name : blockZeroNames) {
    EXPECT_TRUE(possibleNames.contains(name)) << name;
    EXPECT_TRUE(fs::exists(cache.Path() / ValidatorsFileOf(name))) << name;
  }

  // Another block, then this one again: its cells fill from the cache.
  ClickBlock(window, 1);
  ASSERT_TRUE(RunLoopUntil([&] { return EveryShownCellHasAPicture(grid); }));
  const std::size_t requests = server->Requests().size();
  ClickBlock(window, 0);
  ASSERT_EQ(Probe(window).BlockBar().LastOpenedBlock(), Probe(window).BlockBar().BlockButtons()[0]);
  ASSERT_TRUE(RunLoopUntil([&] { return EveryShownCellHasAPicture(grid); }));
  EXPECT_EQ(server->Requests().size(), requests);
}

// A block whose catalogue has rows but no preview image addresses: its
// preview pass has nothing to do and ends; the block opens all the same.
TEST_F(PreviewChainTest, ABlockWithoutPreviewAddressesStillOpens) {
  const std::string plain = scratch / "plain.db";
  fixture::WriteCatalogue(
      plain, {{.id = 1, .t1 = "A", .t2 = "x"}, {.id = 2, .t1 = "A", .t2 = "y", .durl = ""}});
  fs::create_directories(server->Root());
  ASSERT_TRUE(PackFile(plain, (server->Root() / "a.db").string()));
  WriteFileBytes(scratch / "ddf.ini", "[BLOCK]\nnum=1\ntop=5\n[bk1]\ntxt=A\ndb=a.db\ndurl=" +
                                          server->Url("a.db") + "\n");
  ASSERT_TRUE(PackFile(scratch / "ddf.ini", (server->Root() / "ddf.txt").string()));
  PointSettingsAt(server->Url("ddf.txt"));

  TFormMain& window = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] {
    const PreviewPassPool* previews = Probe(window).BlockBar().PreviewPasses();
    return StartEnded(window) && previews && previews->Ended(0);
  }));
  ClickBlock(window, 0);

  EXPECT_EQ(Probe(window).BlockBar().LastOpenedBlock(), Probe(window).BlockBar().BlockButtons()[0]);
  EXPECT_TRUE(Probe(window).Design().PreviewScrollBox->Visible());
  EXPECT_EQ(Probe(window).CatalogueFile(), folder / "a.db");
  for (const TPreviewCell& cell : Probe(window).Grid()->Cells())
    EXPECT_FALSE(cell.button->Visible());
  EXPECT_EQ(RequestedPaths("/previews/"), std::set<std::string>{});
}

}  // namespace

}  // namespace tessivar
