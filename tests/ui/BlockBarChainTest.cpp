// The block bar from start to end: a site made by the publishing tool, served
// on 127.0.0.1, fetched by the window's own start-up through the real workers.
#include "SiteChainTest.h"

#include <gtest/gtest.h>

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using uitest::RunIdles;
using uitest::RunLoopUntil;
using BlockBarChainTest = uitest::SiteChainTest;
using uitest::kTwoBlocks;
using uitest::RefusingPort;

// The second catalogue is held back on the server, so the bar is checked in its half-ready state
// first. A click on the unready block is then remembered, and letting the file through opens that
// block without a second click.
TEST_F(BlockBarChainTest, APublishedSiteBuildsTheBarAndALateCatalogueOpensItsBlockOnArrival) {
  DrawSource(kTwoBlocks);
  Publish();
  PointSettingsAt(server->Url("ddf.txt"));
  // Set before the window starts, so that the request for this catalogue meets the stall. The wait
  // below therefore asks for two records but only the first one ready; waiting for the second
  // would run into the time limit.
  server->Stall("blocks/b2.db");
  TFormMain& window = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] {
    return DirectoryDownloadEnded() && Probe(window).BlockBar().BlockRecords().size() == 2 &&
           Probe(window).BlockBar().BlockRecords()[0].ready;
  }));

  ExpectTwoButtons(window);
  EXPECT_EQ(UpdateStarts(), std::vector<std::string>{folder / "df.rar"});
  EXPECT_EQ(ReadFileBytes(folder / "b1.db"), UnpackedFromSite("blocks/b1.db"));
  // Pictures are compared with the served files byte for byte, while the catalogues above are
  // compared after unpacking.
  for (const char* picture : {"b1.jpg", "b2.jpg"})
    EXPECT_EQ(ReadFileBytes(cache / picture), ReadFileBytes(server->Root() / "blocks" / picture));
  EXPECT_FALSE(Probe(window).BlockBar().BlockRecords()[1].ready);
  EXPECT_FALSE(fs::exists(folder / "b2.db"));

  // Indexes count from 0, so this is the block of b2.db.
  ClickBlock(window, 1);
  EXPECT_EQ(Probe(window).BlockBar().PendingBlock(), Probe(window).BlockBar().BlockButtons()[1]);
  EXPECT_TRUE(Probe(window).SpinnerRuns());
  // The click alone opens nothing while the catalogue is absent; it only marks the button as
  // pending.
  EXPECT_EQ(Probe(window).BlockBar().LastOpenedBlock(), nullptr);

  server->ClearFault("blocks/b2.db");
  ASSERT_TRUE(RunLoopUntil([&] {
    return Probe(window).BlockBar().LastOpenedBlock() == Probe(window).BlockBar().BlockButtons()[1];
  }));
  EXPECT_FALSE(Probe(window).Design().AniIndicator1->Visible());
  EXPECT_EQ(Probe(window).BlockBar().PendingBlock(), nullptr);
  EXPECT_EQ(Probe(window).CatalogueFile(), folder / "b2.db");
  EXPECT_EQ(Probe(window).SelectedBlock(), "Scenery");
  EXPECT_EQ(Probe(window).Design().TextGuid->Text(), "Scenery");
  EXPECT_TRUE(Probe(window).Design().PreviewScrollBox->Visible());
  EXPECT_EQ(ReadFileBytes(folder / "b2.db"), UnpackedFromSite("blocks/b2.db"));
}

// With no directory file fetched there are no buttons and no update start, yet idles still run and
// the exit path still saves the settings.
TEST_F(BlockBarChainTest, AFirstStartWithTheServerDownHasNoBarAndTheWindowStillWorks) {
  const RefusingPort down;
  PointSettingsAt(down.Url("ddf.txt"));
  TFormMain& window = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return DirectoryDownloadEnded(); }));

  EXPECT_TRUE(Probe(window).BlockBar().BlockButtons().empty());
  EXPECT_FALSE(fs::exists(folder / "df.rar"));
  EXPECT_TRUE(UpdateStarts().empty());
  EXPECT_TRUE(RunIdles(3));

  // The exit path closes the window and keeps its size for the next start.
  const QSize size = window.size();
  // Made before the exit click, so that a close during the click is counted too.
  uitest::CloseCounter closes(&window);
  Probe(window).BtnExitClick();
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
  // Comparing the whole list demands exactly one wait of 500 ms; a second wait or another length
  // fails.
  EXPECT_EQ(sleeps, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)});
  platform::IniFile settings(folder / "korrin.xn");
  // The default of 0 cannot pass for a saved size, so a missing key fails here.
  EXPECT_EQ(settings.ReadInteger("WIN", "width", 0), size.width());
  EXPECT_EQ(settings.ReadInteger("WIN", "height", 0), size.height());
  EXPECT_EQ(settings.ReadString("DDF", "url", ""), down.Url("ddf.txt"));
}

// The second window starts in the same folder with nothing to fetch from, so its buttons,
// catalogues and pictures can only come from what the first start stored.
TEST_F(BlockBarChainTest, ALaterStartWithTheServerDownUsesWhatTheEarlierStartLeft) {
  ASSERT_NE(StartOnTwoBlockSite(), nullptr);
  // Copied into memory now, because the second start works on these same paths and could overwrite
  // them.
  const std::string catalogues[] = {ReadFileBytes(folder / "b1.db"),
                                    ReadFileBytes(folder / "b2.db")};
  const std::string pictures[] = {ReadFileBytes(cache / "b1.jpg"), ReadFileBytes(cache / "b2.jpg")};
  CloseWindows();
  directoryDownloadStarts = 0;
  // Its port refuses from now on.
  server.reset();

  TFormMain& again = StartWindow();
  // The files are compared only once the workers have ended, so none can still be changing them.
  ASSERT_TRUE(RunLoopUntil([&] { return StartEnded(again) && WorkersEnded(); }));
  ExpectTwoButtons(again);
  EXPECT_EQ(ReadFileBytes(folder / "b1.db"), catalogues[0]);
  EXPECT_EQ(ReadFileBytes(folder / "b2.db"), catalogues[1]);
  EXPECT_EQ(ReadFileBytes(cache / "b1.jpg"), pictures[0]);
  EXPECT_EQ(ReadFileBytes(cache / "b2.jpg"), pictures[1]);

  // The old catalogue is what the block opens.
  ClickBlock(again, 0);
  // No event loop runs between click and check: with the catalogue already on disk, the block
  // opens within the click instead of staying pending.
  EXPECT_EQ(Probe(again).BlockBar().LastOpenedBlock(), Probe(again).BlockBar().BlockButtons()[0]);
  EXPECT_EQ(Probe(again).CatalogueFile(), folder / "b1.db");
}

// Two kinds of damage are served, a truncated file and one of full length with spoilt contents.
// Neither may replace the stored catalogue, and a block must still open from it.
TEST_F(BlockBarChainTest, DamagedCataloguesOnALaterStartLeaveTheEarlierOnesInUse) {
  ASSERT_NE(StartOnTwoBlockSite(), nullptr);
  const std::string catalogues[] = {ReadFileBytes(folder / "b1.db"),
                                    ReadFileBytes(folder / "b2.db")};
  CloseWindows();
  directoryDownloadStarts = 0;

  // b1: the packed stream cut in half. b2: its header kept, the stream
  // replaced by bytes no decoder accepts.
  const fs::path b1 = server->Root() / "blocks/b1.db";
  const fs::path b2 = server->Root() / "blocks/b2.db";
  const std::string packed1 = ReadFileBytes(b1);
  WriteFileBytes(b1, packed1.substr(0, packed1.size() / 2));
  std::string packed2 = ReadFileBytes(b2);
  // The fill below starts at offset 9, so a shorter file would put it past the end and one of
  // exactly 9 bytes would stay undamaged. A file of 100 bytes keeps bytes 0 to 8 and gets 91 bytes
  // of 0xff.
  ASSERT_GT(packed2.size(), 9u);
  std::fill(packed2.begin() + 9, packed2.end(), '\xff');
  WriteFileBytes(b2, packed2);

  TFormMain& again = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return StartEnded(again) && WorkersEnded(); }));
  EXPECT_TRUE(RequestedPaths().contains("/blocks/b1.db"));
  EXPECT_TRUE(RequestedPaths().contains("/blocks/b2.db"));
  EXPECT_EQ(ReadFileBytes(folder / "b1.db"), catalogues[0]);
  EXPECT_EQ(ReadFileBytes(folder / "b2.db"), catalogues[1]);
  ClickBlock(again, 1);
  EXPECT_EQ(Probe(again).BlockBar().LastOpenedBlock(), Probe(again).BlockBar().BlockButtons()[1]);
}

// Each directory carries the same complete block section, so only the zero, negative or absent
// count can keep the bar empty.
TEST_F(BlockBarChainTest, NoBlockCountGivesNoButtonsButTheUpdateStillStarts) {
  const std::string block = "[bk1]\ntxt=A\ndb=a.db\ndurl=" + server->Url("blocks/a.db") +
                            "\nmurl=" + server->Url("blocks/a.jpg") + "\nimg=a.jpg\n";
  // Both addresses really exist on the server, so a wrongly started download would succeed and
  // show up in the requested paths at the end.
  server->AddFile("blocks/a.db", "never asked for");
  server->AddFile("blocks/a.jpg", "never asked for");
  const struct {
    const char* name;
    std::string directory;
  } cases[] = {
      {"num 0", "[BLOCK]\nnum=0\n" + block},
      {"negative num", "[BLOCK]\nnum=-3\n" + block},
      {"no BLOCK section", block},
  };
  PointSettingsAt(server->Url("ddf.txt"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(scratch / "ddf.ini", c.directory);
    // Each case packs its directory over the previous one under the same served name, so the
    // settings need pointing there only once.
    ASSERT_TRUE(PackFile(scratch / "ddf.ini", (server->Root() / "ddf.txt").string()));
    directoryDownloadStarts = 0;
    ForgetUpdateStarts();

    TFormMain& window = StartWindow();
    ASSERT_TRUE(RunLoopUntil([&] { return DirectoryDownloadEnded(); }));
    EXPECT_TRUE(Probe(window).BlockBar().BlockButtons().empty());
    EXPECT_TRUE(Probe(window).BlockBar().BlockRecords().empty());
    EXPECT_EQ(Probe(window).BlockBar().RunningCatalogueDownloads(), 0);
    // The stored directory is the unpacked text, whatever its extension suggests.
    EXPECT_EQ(ReadFileBytes(folder / "df.rar"), c.directory);
    EXPECT_EQ(UpdateStarts(), std::vector<std::string>{folder / "df.rar"});
    CloseWindows();
  }
  // The paths form a set, so the directory requests of all three cases fold into one entry; any
  // block file fetched in any case would add another.
  EXPECT_EQ(RequestedPaths(), std::set<std::string>{"/ddf.txt"});
}

}  // namespace

}  // namespace tessivar
