// What a user sees of a category's pictures, against a published site served
// on 127.0.0.1: each opening starts from an empty strip with that category's
// pictures once each, in the catalogue's order whatever order they arrive in,
// the first one shown as it arrives; a cell opened after a local folder has
// its block again; a picture saved in its own type is its file.
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SiteChainTest.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxText.h"
#include "ui/MainFormSystem.h"
#include "ui/TImageDBPreview.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using uitest::Cell;
using uitest::ChooseCategoryAndWait;
using uitest::RunLoopUntil;
using uitest::StripFileNames;

// Two blocks with a category of the same name; the first block's holds two
// pictures, the second's one.
const uitest::SourcePicture kSameNames[] = {
    {"North/Hills/ben.png", 8, 8, Qt::red},
    {"North/Hills/fell.png", 6, 6, Qt::green},
    {"North/Lakes/tarn.png", 5, 5, Qt::blue},
    {"South/Hills/down.png", 7, 7, Qt::yellow},
};

// The picture names of a category in the catalogue's order (by ID), taken
// from the URLs the catalogue lists.
std::vector<std::string> CataloguePictureNames(const std::string& path, const std::string& t2) {
  std::vector<std::string> names;
  for (const std::string& url : uitest::CatalogueColumn(path, "URLT", t2))
    names.push_back(fs::path(url).filename().string());
  return names;
}

// The strip's names without the cache's prefix of catalogue, table and ID.
std::vector<std::string> StripPictureNames(const TvxHorzImageListBox& strip) {
  std::vector<std::string> names;
  for (const std::string& name : StripFileNames(strip)) {
    const std::size_t digitsEnd = name.find_first_not_of("0123456789", name.find("pic_new") + 7);
    names.push_back(name.substr(digitsEnd));
  }
  return names;
}

class StripChainTest : public uitest::SiteChainTest {
 protected:
  TvxHorzImageListBox& Strip(TFormMain& window) const {
    return *Probe(window).Viewer().Controls().HorzImageListBox1;
  }

  // The window on a site drawn from `pictures`; nullptr when its start did
  // not end in time.
  TFormMain* StartOn(std::span<const uitest::SourcePicture> pictures) {
    DrawSource(pictures);
    Publish();
    PointSettingsAt(server->Url("ddf.txt"));
    TFormMain& window = StartWindow();
    return RunLoopUntil([&] { return StartEnded(window); }) ? &window : nullptr;
  }

  // "Hills" of the first block with its pictures in the strip, then "Hills"
  // of the second.
  void ShowHillsOfBothBlocks(TFormMain& window) const {
    ClickBlock(window, 0);
    ASSERT_TRUE(ChooseCategoryAndWait(window, "Hills", 2));
    ClickBlock(window, 1);
    Probe(window).Grid()->CellClick(Cell(window, "Hills"));
  }

  // Waits until the scheduler and its fetchers have nothing more for the
  // strip, then answers what it holds.
  std::vector<std::string> SettledStrip(TFormMain& window) const {
    EXPECT_TRUE(RunLoopUntil([&] { return Probe(window).Scheduler()->Idle(); }));
    return StripPictureNames(Strip(window));
  }
};

TEST_F(StripChainTest, OpeningACategoryAgainShowsEachOfItsPicturesOnceAndTheFirstOneAtOnce) {
  TFormMain* started = StartOnTwoBlockSite();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  ClickBlock(window, 0);
  const std::vector<std::string> fish = CataloguePictureNames(folder / "b1.db", "Fish");
  ASSERT_EQ(fish.size(), 3u);

  // Fetched the first time, from the cache the second and third; the last
  // time the strip is chosen again at once, while the cached pass still offers.
  for (const int opening : {1, 2, 3}) {
    SCOPED_TRACE(opening);
    ASSERT_TRUE(ChooseCategoryAndWait(window, "Fish", 3));
    EXPECT_EQ(SettledStrip(window), fish);
    // The first picture to arrive is shown with its caption, as if it had
    // been clicked; fetched ones may arrive in any order, cached ones come
    // in the strip's.
    ASSERT_TRUE(
        RunLoopUntil([&] { return Probe(window).Viewer().Controls().ImageViewer1->HasPicture(); }));
    const int shown = Strip(window).ItemIndex();
    ASSERT_GE(shown, 0);
    if (opening > 1) {
      EXPECT_EQ(shown, 0);
    }
    EXPECT_EQ(Probe(window).Viewer().Controls().ImageViewer1->File(),
              Strip(window).ItemFileName(shown));
    EXPECT_EQ(Probe(window).Viewer().Controls().ImageText->Text(), Strip(window).ItemText(shown));
    EXPECT_FALSE(Probe(window).Viewer().Controls().ImageText->Text().isEmpty());
    EXPECT_EQ(Probe(window).Viewer().Controls().TextPosition->Text(),
              QString("%1 / 3").arg(shown + 1));
    Probe(window).BtnReturnClick();
  }
  Probe(window).Grid()->CellClick(Cell(window, "Fish"));
  Probe(window).BtnReturnClick();
  Probe(window).Grid()->CellClick(Cell(window, "Fish"));
  EXPECT_EQ(SettledStrip(window), fish);
}

// "Hills" of the second block shows its own picture only, whether it
// arrives or its download fails.
TEST_F(StripChainTest, ACategoryOfTheSameNameInAnotherBlockShowsOnlyItsOwnPictures) {
  TFormMain* started = StartOn(kSameNames);
  ASSERT_NE(started, nullptr);
  ShowHillsOfBothBlocks(*started);
  EXPECT_EQ(SettledStrip(*started), (std::vector<std::string>{"down.png"}));
  EXPECT_EQ(Probe(*started).Design().TextGuid->Text(), "South >> Hills");
}

TEST_F(StripChainTest, ACategoryOfTheSameNameWhosePicturesFailShowsNone) {
  TFormMain* started = StartOn(kSameNames);
  ASSERT_NE(started, nullptr);
  fs::remove_all(server->Root() / "pictures/South");
  ShowHillsOfBothBlocks(*started);
  EXPECT_EQ(SettledStrip(*started), std::vector<std::string>{});
  EXPECT_EQ(Probe(*started).Design().TextGuid->Text(), "South >> Hills");
}

// The three downloads are held and let go last to first: each picture takes
// its row's place among those already shown, and the first to arrive, shown
// at once, stays shown while the others come in front of it.
TEST_F(StripChainTest, PicturesTakeTheirCatalogueRowsPlaceWhateverOrderTheyArriveIn) {
  TFormMain* started = StartOnTwoBlockSite();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  const std::vector<std::string> fish = CataloguePictureNames(folder / "b1.db", "Fish");
  ASSERT_EQ(fish.size(), 3u);
  for (const std::string& name : fish) server->Stall("pictures/Animals/Fish/" + name);
  ClickBlock(window, 0);
  Probe(window).Grid()->CellClick(Cell(window, "Fish"));
  ASSERT_TRUE(RunLoopUntil([&] { return RequestedPaths("/pictures/Animals/Fish/").size() == 3; }));

  server->ClearFault("pictures/Animals/Fish/" + fish[2]);
  ASSERT_TRUE(RunLoopUntil([&] { return Strip(window).ItemIndex() == 0; }));
  EXPECT_EQ(StripPictureNames(Strip(window)), (std::vector<std::string>{fish[2]}));
  const QString firstShown = Probe(window).Viewer().Controls().ImageViewer1->File();
  EXPECT_EQ(firstShown, Strip(window).ItemFileName(0));

  server->ClearFault("pictures/Animals/Fish/" + fish[0]);
  ASSERT_TRUE(RunLoopUntil([&] { return Strip(window).Count() == 2; }));
  EXPECT_EQ(StripPictureNames(Strip(window)), (std::vector<std::string>{fish[0], fish[2]}));
  server->ClearFault("pictures/Animals/Fish/" + fish[1]);
  EXPECT_EQ(SettledStrip(window), fish);
  EXPECT_EQ(Strip(window).Count(), 3);
  EXPECT_EQ(Strip(window).ItemIndex(), 2);
  EXPECT_EQ(Probe(window).Viewer().Controls().ImageViewer1->File(), firstShown);
  EXPECT_EQ(Probe(window).Viewer().Controls().TextPosition->Text(), "3 / 3");
}

// A local folder clears the selection; a cell of the grid still shown then
// opens with its own block again.
TEST_F(StripChainTest, ACellChosenAfterALocalFolderHasItsBlocksCaption) {
  TFormMain* started = StartOnTwoBlockSite();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  ClickBlock(window, 0);
  ASSERT_TRUE(ChooseCategoryAndWait(window, "Fish", 3));
  TempFolder local;
  scenetest::SavePicture(local / "mine.png", Qt::white, {20, 20});
  Probe(window).Viewer().BrowseLocalFolder(QString::fromStdString(local / "mine.png"));
  EXPECT_EQ(Probe(window).Design().TextGuid->Text(),
            QFileInfo(QString::fromStdString(local.Path())).fileName());
  EXPECT_EQ(Probe(window).Viewer().Controls().TextPosition->Text(), "1 / 1  mine.png");

  // Back to the grid of the block still shown, and one of its cells.
  Probe(window).BtnReturnClick();
  EXPECT_EQ(Probe(window).Design().TextGuid->Text(), "Animals");
  ASSERT_TRUE(ChooseCategoryAndWait(window, "Birds", 2));
  EXPECT_EQ(Probe(window).Design().TextGuid->Text(), "Animals >> Birds");
  EXPECT_EQ(window.ContentPort().CurrentSelection().t1, "Animals");
  EXPECT_EQ(SettledStrip(window), CataloguePictureNames(folder / "b1.db", "Birds"));
}

// Saved in its own type the picture is its file, byte for byte; in another
// type it is encoded anew. The dialog suggests the caption in the pictures
// folder first, then the folder saved in last.
TEST_F(StripChainTest, SavingInThePicturesOwnTypeKeepsItsBytes) {
  TempFolder home;
  const fs::path pictures = home / "My Pictures";
  fs::create_directories(pictures);
  testsupport::WriteFileBytes(home / "user-dirs.dirs",
                              "XDG_PICTURES_DIR=\"" + pictures.string() + "\"\n");
  const apptest::ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", home.Path().c_str());
  TempFolder saved;
  std::vector<QString> suggested;
  std::vector<QString> answers{QString::fromStdString(saved / "kept.png"),
                               QString::fromStdString(saved / "again.jpg")};
  CurrentMainFormSystem().chooseSaveFile = [&](const QString&, const QString&,
                                               const QString& suggestion) {
    suggested.push_back(suggestion);
    QString answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
  TFormMain* started = StartOnTwoBlockSite();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  ClickBlock(window, 0);
  ASSERT_TRUE(ChooseCategoryAndWait(window, "Fish", 3));
  ASSERT_TRUE(
      RunLoopUntil([&] { return Probe(window).Viewer().Controls().ImageViewer1->HasPicture(); }));
  const std::string shownFile =
      Probe(window).Viewer().Controls().ImageViewer1->File().toStdString();
  const QString caption = Probe(window).Viewer().Controls().ImageText->Text();

  Probe(window).Viewer().BtnSaveAsClick();
  Probe(window).Viewer().BtnSaveAsClick();

  ASSERT_EQ(suggested.size(), 2u);
  EXPECT_EQ(suggested[0], QString::fromStdString(pictures.string()) + "/" + caption + ".png");
  EXPECT_EQ(suggested[1], QString::fromStdString(saved.Path().string()) + "/" + caption + ".png");
  EXPECT_EQ(ReadFileBytes(saved / "kept.png"), ReadFileBytes(shownFile));
  QImageReader jpeg(QString::fromStdString(saved / "again.jpg"));
  EXPECT_EQ(jpeg.format(), "jpeg");
  EXPECT_EQ(jpeg.read().size(), QImage(QString::fromStdString(shownFile)).size());
}

}  // namespace

}  // namespace tessivar
