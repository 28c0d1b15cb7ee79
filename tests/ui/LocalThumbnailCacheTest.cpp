// A local folder's thumbnails go through the desktop's shared thumbnail
// cache; the content site's pictures never do.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "ViewerPageTestSupport.h"
#include "scene/PictureFiles.h"
#include "scene/SharedThumbnailFiles.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxThumbnailLoader.h"
#include "support/TempFolder.h"
#include "ui/LocalPictureSelection.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;

class LocalThumbnailCacheTest : public uitest::ViewerPageTest {
 protected:
  // Browses the pictures' folder and waits until every thumbnail of the
  // strip is there and every decode has ended.
  void OpenFolder() {
    page.BrowseLocalFolder(QString::fromStdString(pictures.Path().string()));
    ASSERT_TRUE(scenetest::WaitFor([&] { return AllThumbnailsArrived(); }));
    ASSERT_TRUE(TvxThumbnailLoader::WaitForDone(10000));
  }

  bool AllThumbnailsArrived() const {
    for (int item = 0; item < Strip().Count(); ++item)
      if (Strip().ItemThumbnail(item).isNull()) return false;
    return Strip().Count() > 0;
  }

  QColor ThumbnailColour(int item) const {
    const QImage thumbnail = Strip().ItemThumbnail(item);
    return thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
  }

  // The entries of every size in the cache.
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> found;
    if (!fs::exists(cache.Thumbnails())) return found;
    for (const auto& file : fs::recursive_directory_iterator(cache.Thumbnails()))
      if (file.is_regular_file()) found.push_back(file.path());
    return found;
  }

  scenetest::ScopedThumbnailCache cache;
  testsupport::TempFolder pictures;
};

TEST_F(LocalThumbnailCacheTest, ASecondOpeningShowsTheCachedThumbnailsAndRemakesAChangedOne) {
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  const auto save = [&](int n) {
    return scenetest::SavePicture(pictures / ("p" + std::to_string(n) + ".png"), colours[n],
                                  {640, 480})
        .toStdString();
  };
  const std::vector<std::string> paths = {save(0), save(1), save(2)};
  OpenFolder();
  ASSERT_EQ(Entries().size(), 3u);

  // No picture can be decoded any more, yet each file is as it was to the
  // cache: the same size and modification time.
  for (const std::string& path : paths) {
    const long long modified = scenetest::ModifiedSeconds(path);
    testsupport::WriteFileBytes(path, std::string(fs::file_size(path), '\x5a'));
    scenetest::SetModifiedSeconds(path, modified);
  }
  OpenFolder();
  for (int n = 0; n < 3; ++n) EXPECT_EQ(ThumbnailColour(n), colours[n]) << n;

  // A picture changed since is decoded and its entry made again.
  const long long modified = scenetest::ModifiedSeconds(paths[1]);
  scenetest::SavePicture(paths[1], Qt::yellow, {640, 480});
  scenetest::SetModifiedSeconds(paths[1], modified + 10);
  OpenFolder();
  EXPECT_EQ(ThumbnailColour(0), QColor(Qt::red));
  EXPECT_EQ(ThumbnailColour(1), QColor(Qt::yellow));
  EXPECT_EQ(ThumbnailColour(2), QColor(Qt::blue));
  EXPECT_EQ(Entries().size(), 3u);
  // The next opening reads it as it was remade.
  testsupport::WriteFileBytes(paths[1], std::string(fs::file_size(paths[1]), '\x5a'));
  scenetest::SetModifiedSeconds(paths[1], modified + 10);
  OpenFolder();
  EXPECT_EQ(ThumbnailColour(1), QColor(Qt::yellow));
}

TEST_F(LocalThumbnailCacheTest, PicturesNamedOneByOneGoThroughItToo) {
  const QString named[] = {scenetest::SavePicture(pictures / "a.png", Qt::red, {640, 480}),
                           scenetest::SavePicture(pictures / "b.png", Qt::green, {640, 480})};
  scenetest::SavePicture(pictures / "not-named.png", Qt::blue, {640, 480});
  page.BrowseLocalPictures(SelectLocalPictures({named[1], named[0]}));
  ASSERT_TRUE(scenetest::WaitFor([&] { return AllThumbnailsArrived(); }));
  ASSERT_TRUE(TvxThumbnailLoader::WaitForDone(10000));
  EXPECT_EQ(Strip().Count(), 2);
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(LocalThumbnailCacheTest, TheContentSitesPicturesWriteNothingThere) {
  AddPictures(3);
  ASSERT_TRUE(scenetest::WaitFor([&] { return AllThumbnailsArrived(); }));
  ASSERT_TRUE(TvxThumbnailLoader::WaitForDone(10000));
  EXPECT_EQ(Strip().Count(), 3);
  EXPECT_TRUE(Entries().empty());
  EXPECT_FALSE(fs::exists(cache.Thumbnails()));
}

}  // namespace

}  // namespace tessivar
