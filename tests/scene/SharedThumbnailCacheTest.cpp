// The strip's local pictures and the desktop's shared thumbnail cache: what
// it writes there, and which entries it takes as they are and which it makes
// again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "PictureFiles.h"
#include "SceneTestSupport.h"
#include "SharedThumbnailFiles.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxThumbnailLoader.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using scenetest::PlainUri;
using scenetest::SavePicture;
using scenetest::WaitFor;

// The picture the strip shows, 1200 x 600 red, in the test's folder.
class SharedThumbnailCacheTest : public ::testing::Test {
 protected:
  SharedThumbnailCacheTest() { ShapeStrip(110); }

  // Items `itemWidth` wide on a strip 8 higher: thumbnails fit
  // (itemWidth - 8) x itemWidth.
  void ShapeStrip(int itemWidth) {
    view->resize(400, itemWidth + 8);
    view->show();
    strip->SetAlign(TvxAlign::Client);
    strip->SetItemWidth(itemWidth);
    strip->SetShowFileName(false);
  }

  // Shows the picture in an empty strip as a local one and answers its
  // thumbnail, once every decode (and so every write) has ended.
  QImage ShowLocal(const std::string& path) {
    strip->Clear();
    EXPECT_TRUE(strip->AddFile(QString::fromStdString(path), SharedThumbnails::Use));
    EXPECT_TRUE(WaitFor([&] { return !strip->ItemThumbnail(0).isNull(); })) << path;
    EXPECT_TRUE(TvxThumbnailLoader::WaitForDone(10000));
    return strip->ItemThumbnail(0);
  }

  static QColor CentreOf(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
  }

  // The files in the folder of `size`; none when it is not there.
  std::set<std::string> EntriesIn(const char* size) const {
    const fs::path folder = cache.Thumbnails() / size;
    return fs::is_directory(folder) ? testsupport::FolderEntries(folder) : std::set<std::string>{};
  }

  scenetest::ScopedThumbnailCache cache;
  testsupport::TempFolder pictures;
  const std::string picture =
      SavePicture(pictures / "wide.png", Qt::red, {1200, 600}).toStdString();
  std::unique_ptr<TdxScene> view = std::make_unique<TdxScene>();
  TvxHorzImageListBox* strip = new TvxHorzImageListBox(view->Root());
};

TEST_F(SharedThumbnailCacheTest, AFirstShowingWritesAPrivateEntryNamedByTheEncodedUri) {
  // Every character a file name may hold that a URI must escape.
  const std::string odd = pictures / "a b#%[];图.png";
  fs::rename(picture, odd);
  const std::string uri = PlainUri(pictures.Path().string()) + "/a%20b%23%25%5B%5D%3B%E5%9B%BE.png";

  const QImage shown = ShowLocal(odd);

  EXPECT_EQ(shown.size(), QSize(102, 51));
  EXPECT_EQ(CentreOf(shown), QColor(Qt::red));
  const fs::path entry = cache.Entry("normal", uri);
  ASSERT_TRUE(fs::exists(entry)) << entry;
  // Nothing else is left beside it, no temporary file either.
  EXPECT_EQ(EntriesIn("normal"), std::set<std::string>{entry.filename().string()});
  const QImage stored(QString::fromStdString(entry.string()), "png");
  EXPECT_EQ(stored.size(), QSize(128, 64));
  EXPECT_EQ(CentreOf(stored), QColor(Qt::red));
  const std::map<std::string, std::string> texts = scenetest::PngTextsOf(entry);
  EXPECT_EQ(texts.at("Thumb::URI"), uri);
  EXPECT_EQ(texts.at("Thumb::MTime"), std::to_string(scenetest::ModifiedSeconds(odd)));
  EXPECT_EQ(texts.at("Thumb::Size"), std::to_string(fs::file_size(odd)));
  EXPECT_EQ(texts.at("Software"), "Tessivar");
  const fs::perms all = fs::perms::all;
  EXPECT_EQ(fs::status(entry).permissions() & all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(entry.parent_path()).permissions() & all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(cache.Thumbnails()).permissions() & all, fs::perms::owner_all);
}

TEST_F(SharedThumbnailCacheTest, TheEntryIsOfTheSmallestSizeThatCoversTheBox) {
  struct Case {
    int itemWidth;
    const char* size;  // nullptr: no size covers the box
    QSize entry;
  };
  // Boxes of (itemWidth - 8) x itemWidth.
  const Case cases[] = {{110, "normal", {128, 64}},
                        {128, "normal", {128, 64}},
                        {129, "large", {256, 128}},
                        {256, "large", {256, 128}},
                        {257, nullptr, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemWidth);
    fs::remove_all(cache.Thumbnails());
    ShapeStrip(c.itemWidth);
    ShowLocal(picture);
    if (c.size == nullptr) {
      EXPECT_FALSE(fs::exists(cache.Thumbnails()));
      continue;
    }
    const fs::path entry = cache.Entry(c.size, PlainUri(picture));
    EXPECT_EQ(QImage(QString::fromStdString(entry.string())).size(), c.entry);
    EXPECT_EQ(EntriesIn("normal").size() + EntriesIn("large").size(), 1u);
  }
}

TEST_F(SharedThumbnailCacheTest, AnEntryOfAnotherProgramIsShownAsItIs) {
  struct Case {
    const char* size;
    QSize stored;
    QSize shown;
  };
  // A larger size serves a smaller box, scaled down; the entry's own
  // proportions are what the strip shows.
  const Case cases[] = {{"normal", {128, 64}, {102, 51}},
                        {"normal", {40, 30}, {40, 30}},
                        {"large", {256, 128}, {102, 51}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    fs::remove_all(cache.Thumbnails());
    QImage theirs(c.stored, QImage::Format_RGB32);
    theirs.fill(Qt::blue);
    const fs::path entry = cache.Entry(c.size, PlainUri(picture));
    scenetest::WriteEntryFile(entry, theirs, PlainUri(picture),
                              scenetest::ModifiedSeconds(picture));
    const std::string before = testsupport::ReadFileBytes(entry);

    const QImage shown = ShowLocal(picture);

    EXPECT_EQ(shown.size(), c.shown);
    EXPECT_EQ(CentreOf(shown), QColor(Qt::blue));
    EXPECT_EQ(testsupport::ReadFileBytes(entry), before);
    EXPECT_EQ(EntriesIn("normal").size() + EntriesIn("large").size(), 1u);
  }
}

TEST_F(SharedThumbnailCacheTest, AStaleOrUnreadableEntryIsMadeAgain) {
  const std::string uri = PlainUri(picture);
  const long long modified = scenetest::ModifiedSeconds(picture);
  const fs::path entry = cache.Entry("normal", uri);
  QImage blue(128, 64, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  const struct Case {
    const char* name;
    std::function<void()> write;
  } cases[] = {
      {"older modification time",
       [&] { scenetest::WriteEntryFile(entry, blue, uri, modified - 1); }},
      {"another file's URI",
       [&] { scenetest::WriteEntryFile(entry, blue, PlainUri(pictures / "other.png"), modified); }},
      {"no modification time",
       [&] {
         scenetest::WriteEntryBytes(entry, scenetest::PngWithTexts(blue, {{"Thumb::URI", uri}}));
       }},
      {"a modification time that is no number",
       [&] {
         scenetest::WriteEntryBytes(
             entry,
             scenetest::PngWithTexts(
                 blue, {{"Thumb::URI", uri}, {"Thumb::MTime", std::to_string(modified) + "x"}}));
       }},
      {"another size of file",
       [&] {
         scenetest::WriteEntryBytes(
             entry, scenetest::PngWithTexts(blue, {{"Thumb::URI", uri},
                                                   {"Thumb::MTime", std::to_string(modified)},
                                                   {"Thumb::Size", "12"}}));
       }},
      {"a broken text chunk",
       [&] {
         std::string bytes = scenetest::PngWithTexts(
             blue, {{"Thumb::URI", uri}, {"Thumb::MTime", std::to_string(modified)}});
         bytes[bytes.find("Thumb::URI") + 5] = 'X';
         scenetest::WriteEntryBytes(entry, bytes);
       }},
      {"larger than its size",
       [&] { scenetest::WriteEntryFile(entry, blue.scaled(256, 128), uri, modified); }},
      {"cut short",
       [&] {
         scenetest::WriteEntryFile(entry, blue, uri, modified);
         fs::resize_file(entry, fs::file_size(entry) / 2);
       }},
      {"no PNG", [&] { testsupport::WriteFileBytes(entry, "not a picture at all"); }},
      {"a folder", [&] { fs::create_directories(entry); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cache.Thumbnails());
    fs::create_directories(entry.parent_path());
    c.write();

    EXPECT_EQ(CentreOf(ShowLocal(picture)), QColor(Qt::red));

    if (fs::is_directory(entry)) {
      // Left alone, and no temporary file left beside it.
      EXPECT_EQ(EntriesIn("normal"), std::set<std::string>{entry.filename().string()});
      continue;
    }
    EXPECT_EQ(CentreOf(QImage(QString::fromStdString(entry.string()), "png")), QColor(Qt::red));
    const std::map<std::string, std::string> texts = scenetest::PngTextsOf(entry);
    EXPECT_EQ(texts.at("Thumb::URI"), uri);
    EXPECT_EQ(texts.at("Thumb::MTime"), std::to_string(modified));
  }
}

TEST_F(SharedThumbnailCacheTest, ACacheThatCannotBeWrittenLeavesTheStripAsWithout) {
  // The cache's folder would be inside a plain file: no folder can be made.
  testsupport::WriteFileBytes(cache.Home() / "thumbnails", "a file");
  const QImage shown = ShowLocal(picture);
  EXPECT_EQ(shown.size(), QSize(102, 51));
  EXPECT_EQ(CentreOf(shown), QColor(Qt::red));
  EXPECT_EQ(testsupport::ReadFileBytes(cache.Home() / "thumbnails"), "a file");
}

TEST_F(SharedThumbnailCacheTest, NoEntryIsWrittenForTheCachesOwnFilesOrOtherPictures) {
  ShowLocal(picture);
  const fs::path entry = cache.Entry("normal", PlainUri(picture));
  ASSERT_TRUE(fs::exists(entry));

  // The cache's own entry shown as a picture.
  EXPECT_FALSE(ShowLocal(entry.string()).isNull());
  // A picture that is not local, as the content site's are.
  const std::string sitePicture = SavePicture(pictures / "site.jpg", Qt::green).toStdString();
  strip->Clear();
  ASSERT_TRUE(strip->AddFile(QString::fromStdString(sitePicture)));
  ASSERT_TRUE(WaitFor([&] { return !strip->ItemThumbnail(0).isNull(); }));
  ASSERT_TRUE(TvxThumbnailLoader::WaitForDone(10000));

  EXPECT_EQ(EntriesIn("normal"), std::set<std::string>{entry.filename().string()});
  EXPECT_TRUE(EntriesIn("large").empty());
}

}  // namespace

}  // namespace tessivar
