// Browsing from start to end: a published site served on 127.0.0.1, a block
// and a category opened by clicks, the pictures fetched by the window's own
// scheduler and fetchers into the strip, and the viewer showing the chosen one.
#include <QColor>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SiteChainTest.h"
#include "StatusTexts.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "sync/CacheTrim.h"
#include "sync/CacheUse.h"
#include "ui/TImageDBPreview.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using uitest::CatalogueColumn;
using uitest::Cell;
using uitest::ChooseCategoryAndWait;
using uitest::LooksLike;
using uitest::RunLoopUntil;
using uitest::StripFileNames;

class PictureChainTest : public uitest::SiteChainTest {
 protected:
  // The window on the two-block site with the first block open and its Fish
  // category's three pictures in the strip; nullptr when it did not get there.
  TFormMain* StartWithFishInTheStrip() {
    TFormMain* window = StartOnTwoBlockSite();
    if (window == nullptr) return nullptr;
    ClickBlock(*window, 0);
    return ChooseCategoryAndWait(*window, "Fish", 3) ? window : nullptr;
  }
};

TEST_F(PictureChainTest, ACategoryFillsTheStripFromTheServerAndTheViewerShowsTheChosenPicture) {
  TFormMain* started = StartWithFishInTheStrip();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  const TvxHorzImageListBox& strip = *Probe(window).Viewer().Controls().HorzImageListBox1;

  // Named after catalogue, table, ID and the picture's own name; recorded in
  // the catalogue; each fetched once.
  std::vector<std::string> names = StripFileNames(strip);
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u);
  for (const char* picture : {"carp.png", "pike.png", "tench.png"}) {
    const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
      return name.starts_with("b1pic_new") && name.ends_with(picture);
    });
    ASSERT_NE(found, names.end()) << picture;
    EXPECT_EQ(ReadFileBytes(cache / *found),
              ReadFileBytes(server->Root() / "pictures/Animals/Fish" / picture));
  }
  std::vector<std::string> recorded;
  for (const std::string& path : CatalogueColumn(folder / "b1.db", "LCLT", "Fish"))
    recorded.push_back(fs::path(path).filename().string());
  std::sort(recorded.begin(), recorded.end());
  EXPECT_EQ(recorded, names);
  std::multiset<std::string> pictureRequests;
  for (const std::string& path : server->RequestedPaths())
    if (path.starts_with("/pictures/")) pictureRequests.insert(path);
  EXPECT_EQ(pictureRequests, (std::multiset<std::string>{"/pictures/Animals/Fish/carp.png",
                                                         "/pictures/Animals/Fish/pike.png",
                                                         "/pictures/Animals/Fish/tench.png"}));

  // Choosing a thumbnail shows that picture at its own size.
  const std::vector<std::string> inStrip = StripFileNames(strip);
  const auto pike = std::find_if(inStrip.begin(), inStrip.end(), [](const std::string& name) {
    return name.ends_with("pike.png");
  });
  Probe(window).Viewer().Controls().HorzImageListBox1->SetItemIndex(
      static_cast<int>(pike - inStrip.begin()));
  const QImage shown = Probe(window).Viewer().Controls().ImageViewer1->Bitmap();
  EXPECT_EQ(shown.size(), QSize(9, 5));
  EXPECT_TRUE(LooksLike(shown.pixelColor(4, 2), Qt::cyan));

  // Another category empties the strip first; its pictures come in the same way.
  Probe(window).BtnReturnClick();
  Probe(window).Grid()->CellClick(Cell(window, "Birds"));
  ASSERT_TRUE(
      RunLoopUntil([&] { return strip.Count() == 2 && Probe(window).Scheduler()->Idle(); }));
  names = StripFileNames(strip);
  EXPECT_TRUE(names[0].ends_with("owl.png") || names[1].ends_with("owl.png"));
}

// The cache trim never takes what the window shows; a picture it took is
// fetched again when its category is chosen again, and the strip has it back.
TEST_F(PictureChainTest, AnEvictedPictureIsFetchedAgainWhenItsCategoryIsChosenAgain) {
  TFormMain* started = StartWithFishInTheStrip();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  const TvxHorzImageListBox& strip = *Probe(window).Viewer().Controls().HorzImageListBox1;
  const std::vector<std::string> fish = StripFileNames(strip);
  const auto fishCached = [&] {
    return std::ranges::count_if(fish,
                                 [&](const std::string& name) { return fs::exists(cache / name); });
  };
  const auto fishRequests = [&] {
    const std::vector<std::string> paths = server->RequestedPaths();
    return std::ranges::count_if(
        paths, [](const std::string& path) { return path.starts_with("/pictures/Animals/Fish/"); });
  };

  // The open grid's previews, each still in the cache; -1 when one is gone.
  const auto previewsKept = [&] {
    int kept = 0;
    for (const TPreviewCell& cell : Probe(window).Grid()->Cells()) {
      if (!cell.button->Visible() || cell.file.empty()) continue;
      if (!fs::exists(cell.file)) return -1;
      ++kept;
    }
    return kept;
  };

  // Shown in the strip or the grid: in use, whatever the limit.
  TrimCacheFolder(CacheFolder, 0, CacheFilesInUse());
  EXPECT_EQ(fishCached(), 3);
  EXPECT_GT(previewsKept(), 0);

  Probe(window).BtnReturnClick();
  ASSERT_TRUE(ChooseCategoryAndWait(window, "Birds", 2));
  TrimCacheFolder(CacheFolder, 0, CacheFilesInUse());
  EXPECT_EQ(fishCached(), 0);
  EXPECT_GT(previewsKept(), 0);
  for (const std::string& bird : StripFileNames(strip)) EXPECT_TRUE(fs::exists(cache / bird));

  Probe(window).BtnReturnClick();
  ASSERT_TRUE(ChooseCategoryAndWait(window, "Fish", 3));
  EXPECT_EQ(fishRequests(), 6);
  EXPECT_EQ(fishCached(), 3);
  std::vector<std::string> again = StripFileNames(strip);
  std::vector<std::string> before = fish;
  std::ranges::sort(again);
  std::ranges::sort(before);
  EXPECT_EQ(again, before);
}

// Offline the spinner would turn for ever: once every picture of the category
// has failed it stops and the status bar says why. Choosing the category
// again tries the downloads again.
TEST_F(PictureChainTest, FailedPicturesStopTheSpinnerAndChoosingAgainRetries) {
  TFormMain* started = StartOnTwoBlockSite();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  fs::remove_all(server->Root() / "pictures/Animals/Fish");
  ClickBlock(window, 0);
  const auto fishRequests = [&] {
    const std::vector<std::string> paths = server->RequestedPaths();
    return std::ranges::count_if(
        paths, [](const std::string& path) { return path.starts_with("/pictures/Animals/Fish/"); });
  };

  for (const int choice : {1, 2}) {
    SCOPED_TRACE(choice);
    Probe(window).Grid()->CellClick(Cell(window, "Fish"));
    ASSERT_TRUE(RunLoopUntil(
        [&] { return fishRequests() == 3 * choice && Probe(window).Scheduler()->Idle(); }));
    EXPECT_FALSE(Probe(window).Design().AniIndicator1->Visible());
    EXPECT_FALSE(Probe(window).Design().AniIndicator1->Enabled());
    EXPECT_EQ(Probe(window).StatusBar().Text(), uitest::kDownloadsFailedText);
    EXPECT_EQ(Probe(window).Viewer().Controls().HorzImageListBox1->Count(), 0);
    // Another text in between: the next choice must show the message anew.
    window.MessagePort().ShowNews("between the choices");
    Probe(window).BtnReturnClick();
  }
}

}  // namespace

}  // namespace tessivar
