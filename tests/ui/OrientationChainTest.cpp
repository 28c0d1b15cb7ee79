// The Exif orientation set from a content site on 127.0.0.1 to the screen
// and back to files: every picture and every preview served as the file it
// is, and each place that shows or writes one must have it upright.
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <QStyleOptionGraphicsItem>

#include <cstdint>
#include <string>
#include <vector>

#include "SiteChainTest.h"
#include "app/AppTestSupport.h"
#include "scene/OrientationSet.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "support/CatalogueFixture.h"
#include "sync/PackedFile.h"
#include "ui/DesktopWallpaper.h"
#include "ui/TImageDBPreview.h"

namespace tessivar {

namespace {

using orientationset::AllPictures;
using orientationset::LooksUpright;
using orientationset::Picture;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using uitest::RunLoopUntil;

// The picture as the viewer draws it, cut to where it is drawn.
QImage DrawnPicture(TvxImageViewer& viewer) {
  const QRect shown = viewer.PictureRect().toRect() & viewer.boundingRect().toRect();
  QImage canvas(shown.size(), QImage::Format_RGB32);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  painter.translate(-shown.topLeft());
  const QStyleOptionGraphicsItem option;
  viewer.paint(&painter, &option, nullptr);
  return canvas;
}

// Whether the picture file reads upright both where its orientation is
// applied and where it is ignored, as some desktops' wallpaper setters do:
// its pixels are upright and nothing in it turns them again.
::testing::AssertionResult ReadsUprightEitherWay(const QString& file, const Picture& picture) {
  for (const bool applied : {true, false}) {
    QImageReader reader(file);
    reader.setAutoTransform(applied);
    ::testing::AssertionResult upright = LooksUpright(reader.read(), picture);
    if (!upright) return upright << (applied ? ", its orientation applied" : ", read as stored");
  }
  return ::testing::AssertionSuccess();
}

// One block whose categories each hold one picture of the set, ID 1 the
// first; each category's preview is its picture's file as it is.
class OrientationChainTest : public uitest::SiteChainTest {
 protected:
  // The window started on the site with the block open; nullptr when it did
  // not get there.
  TFormMain* StartAndOpenTheBlock() {
    std::vector<fixture::CatalogueRow> rows;
    for (const Picture& picture : pictures) {
      const std::string file = picture.Name() + ".jpg";
      const std::string bytes = ReadFileBytes(picture.Path().toStdString());
      server->AddFile("previews/" + file, bytes);
      server->AddFile("pictures/" + file, bytes);
      rows.push_back({.id = static_cast<std::int64_t>(rows.size()) + 1,
                      .t1 = "Set",
                      .t2 = picture.Name(),
                      .durl = server->Url("previews/" + file),
                      .urlt = server->Url("pictures/" + file)});
    }
    fixture::WriteCatalogue(scratch / "set.db", rows);
    if (!PackFile(scratch / "set.db", (server->Root() / "set.db").string())) return nullptr;
    WriteFileBytes(scratch / "ddf.ini", "[BLOCK]\nnum=1\ntop=5\n[bk1]\ntxt=Set\ndb=set.db\ndurl=" +
                                            server->Url("set.db") + "\n");
    if (!PackFile(scratch / "ddf.ini", (server->Root() / "ddf.txt").string())) return nullptr;
    PointSettingsAt(server->Url("ddf.txt"));
    TFormMain& window = StartWindow();
    if (!RunLoopUntil([&] { return StartEnded(window); })) return nullptr;
    ClickBlock(window, 0);
    return &window;
  }

  // Goes back to the grid and chooses the picture's category: true once its
  // one picture is in the strip with its thumbnail and shown in the viewer.
  static bool ShowInViewer(TFormMain& window, const Picture& picture) {
    Probe(window).BtnReturnClick();
    if (!uitest::ChooseCategoryAndWait(window, QString::fromStdString(picture.Name()), 1))
      return false;
    const TvxHorzImageListBox& strip = *Probe(window).Viewer().Controls().HorzImageListBox1;
    const TvxImageViewer& viewer = *Probe(window).Viewer().Controls().ImageViewer1;
    return RunLoopUntil([&] {
      return !strip.ItemThumbnail(0).isNull() && viewer.HasPicture() &&
             viewer.File() == strip.ItemFileName(0);
    });
  }

  static TvxImageViewer& Viewer(TFormMain& window) {
    return *Probe(window).Viewer().Controls().ImageViewer1;
  }

  const std::vector<Picture> pictures = AllPictures();
};

TEST_F(OrientationChainTest, TheGridShowsEveryPreviewUpright) {
  TFormMain* started = StartAndOpenTheBlock();
  ASSERT_NE(started, nullptr);
  const TImageDBPreview& grid = *Probe(*started).Grid();
  const auto everyCellShown = [&] {
    int shown = 0;
    for (const TPreviewCell& cell : grid.Cells())
      if (cell.button->Visible() && cell.picture == TPreviewPicture::Shown) ++shown;
    return shown == static_cast<int>(pictures.size());
  };
  // Decodes run on idle processor time only: a busy machine may hold them long.
  ASSERT_TRUE(RunLoopUntil(everyCellShown, 60000));
  for (const TPreviewCell& cell : grid.Cells()) {
    if (!cell.button->Visible()) continue;
    const Picture& picture = pictures.at(static_cast<std::size_t>(cell.tag) - 1);
    SCOPED_TRACE(picture.Name());
    EXPECT_EQ(cell.button->Text().toStdString(), picture.Name());
    EXPECT_TRUE(LooksUpright(cell.button->Bitmap(), picture));
  }
}

TEST_F(OrientationChainTest, TheStripAndTheViewerShowEveryPictureUpright) {
  TFormMain* started = StartAndOpenTheBlock();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.Name());
    ASSERT_TRUE(ShowInViewer(window, picture));
    EXPECT_TRUE(LooksUpright(Probe(window).Viewer().Controls().HorzImageListBox1->ItemThumbnail(0),
                             picture));
    EXPECT_TRUE(LooksUpright(DrawnPicture(Viewer(window)), picture));
  }
}

// The desktop is GNOME's from before the window starts until its workers
// have ended: the environment changes only while no thread of the test runs.
struct GnomeDesktop {
  apptest::ScopedEnvironmentVariable desktop{"XDG_CURRENT_DESKTOP", "GNOME"};
};
class OrientationWallpaperTest : private GnomeDesktop, public OrientationChainTest {};

TEST_F(OrientationWallpaperTest, TheWallpaperCopyOfEveryPictureIsUpright) {
  TFormMain* started = StartAndOpenTheBlock();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  const QDir copies(WallpaperFolder());
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.Name());
    ASSERT_TRUE(ShowInViewer(window, picture));
    Probe(window).Viewer().BtnSetDesktopClick();
    EXPECT_TRUE(shownMessages.empty());
    // The earlier copies go once the desktop has the new one.
    const QStringList kept = copies.entryList({"wallpaper-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(ReadsUprightEitherWay(copies.filePath(kept[0]), picture));
  }
}

// Saved in its own type the picture is its file, byte for byte, upright as
// its orientation says; in another type its pixels are written upright and
// nothing in the file may turn them a second time.
TEST_F(OrientationChainTest, TheSavedCopyOfEveryPictureIsUpright) {
  QString answer;
  CurrentMainFormSystem().chooseSaveFile = [&](const QString&, const QString&, const QString&) {
    return answer;
  };
  TFormMain* started = StartAndOpenTheBlock();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  const testsupport::TempFolder saved;
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.Name());
    ASSERT_TRUE(ShowInViewer(window, picture));
    for (const char* suffix : {"jpg", "png", "tif", "webp"}) {
      SCOPED_TRACE(suffix);
      const std::string target = saved / (picture.Name() + "." + suffix);
      answer = QString::fromStdString(target);
      Probe(window).Viewer().BtnSaveAsClick();
      ASSERT_TRUE(shownMessages.empty()) << shownMessages.front().toStdString();
      if (std::string(suffix) == "jpg") {
        EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(picture.Path().toStdString()));
        QImageReader reader(answer);
        reader.setAutoTransform(true);
        EXPECT_TRUE(LooksUpright(reader.read(), picture));
      } else {
        EXPECT_TRUE(ReadsUprightEitherWay(answer, picture));
      }
    }
  }
}

}  // namespace

}  // namespace tessivar
