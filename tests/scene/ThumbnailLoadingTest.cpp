#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImageReader>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PictureFiles.h"
#include "SceneTestSupport.h"
#include "scene/BackgroundDecodes.h"
#include "scene/FittedPictureRead.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxThumbnailLoader.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using scenetest::PicturePipe;
using scenetest::SavePicture;
using scenetest::WaitFor;

// The threads that decode the items in view, besides the idle ones.
constexpr int kInViewThreads = 2;

// Items of 110 on a strip 118 high: thumbnails fit 102 x 110.
class ThumbnailLoading : public ::testing::Test {
 protected:
  ThumbnailLoading() {
    view->resize(400, 118);
    view->show();
    strip->SetAlign(TvxAlign::Client);
    strip->SetItemWidth(110);
    strip->SetShowFileName(false);
  }

  // Every decode has ended and every result has been handed over.
  static void SettleDecodes() {
    ASSERT_TRUE(TvxThumbnailLoader::WaitForDone(10000));
    QCoreApplication::sendPostedEvents();
  }

  bool Arrived(int index) const { return !strip->ItemThumbnail(index).isNull(); }

  QColor CentreOf(int index) const {
    const QImage thumbnail = strip->ItemThumbnail(index);
    return thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
  }

  testsupport::TempFolder folder;
  std::unique_ptr<TdxScene> view = std::make_unique<TdxScene>();
  TvxHorzImageListBox* strip = new TvxHorzImageListBox(view->Root());
};

TEST_F(ThumbnailLoading, ThumbnailsArriveAfterAddingScaledDownToTheItem) {
  struct Case {
    const char* name;
    QSize picture;
    QSize thumbnail;
  };
  const Case cases[] = {{"wide.png", {1200, 600}, {102, 51}},
                        {"tall.jpg", {900, 1800}, {55, 110}},
                        {"small.bmp", {64, 48}, {64, 48}}};  // never enlarged
  for (const Case& c : cases) SavePicture(folder / c.name, Qt::red, c.picture);
  for (const Case& c : cases) ASSERT_TRUE(strip->AddFile(QString::fromStdString(folder / c.name)));
  // Nothing is decoded by adding: every item starts empty.
  for (int index = 0; index < strip->Count(); ++index) EXPECT_FALSE(Arrived(index));

  ASSERT_TRUE(WaitFor([&] { return Arrived(0) && Arrived(1) && Arrived(2); }));
  for (int index = 0; index < strip->Count(); ++index) {
    SCOPED_TRACE(cases[index].name);
    EXPECT_EQ(strip->ItemThumbnail(index).size(), cases[index].thumbnail);
    // JPEG comes back close to the colour, not exactly.
    EXPECT_GT(CentreOf(index).red(), 240);
    EXPECT_LT(CentreOf(index).green(), 16);
  }
}

TEST_F(ThumbnailLoading, AnUnreadablePictureStaysAnEmptySelectableItem) {
  std::ofstream(folder / "broken.png") << "not a picture";
  ASSERT_TRUE(strip->AddFile(QString::fromStdString(folder / "broken.png")));
  ASSERT_TRUE(strip->AddFile(QString::fromStdString(folder / "gone.png")));
  ASSERT_TRUE(strip->AddFile(SavePicture(folder / "good.png", Qt::green)));
  ASSERT_TRUE(WaitFor([&] { return Arrived(2); }));
  SettleDecodes();
  EXPECT_FALSE(Arrived(0));
  EXPECT_FALSE(Arrived(1));
  EXPECT_EQ(CentreOf(2), QColor(Qt::green));
  strip->SetItemIndex(0);
  EXPECT_EQ(strip->ItemIndex(), 0);
  view->grab();  // an empty item draws without trouble
}

TEST_F(ThumbnailLoading, DecodingRunsOffTheCallersThread) {
  PicturePipe pipe(folder / "held.png");
  // Were the file read here, this would wait for ever for the pipe's writer.
  ASSERT_TRUE(strip->AddFile(pipe.Path()));
  ASSERT_TRUE(pipe.WaitForReader());
  EXPECT_FALSE(Arrived(0));
  pipe.Feed(Qt::blue);
  ASSERT_TRUE(WaitFor([&] { return Arrived(0); }));
  EXPECT_EQ(CentreOf(0), QColor(Qt::blue));
}

TEST_F(ThumbnailLoading, AClearedStripDropsThumbnailsDecodedForItsOldItems) {
  PicturePipe pipe(folder / "late.png");
  ASSERT_TRUE(strip->AddFile(pipe.Path()));
  ASSERT_TRUE(pipe.WaitForReader());
  strip->Clear();
  // The new first item shares the old one's position.
  ASSERT_TRUE(strip->AddFile(SavePicture(folder / "new.png", Qt::green)));
  ASSERT_TRUE(WaitFor([&] { return Arrived(0); }));

  pipe.Feed(Qt::red);
  SettleDecodes();
  ASSERT_EQ(strip->Count(), 1);
  EXPECT_EQ(CentreOf(0), QColor(Qt::green));
}

TEST_F(ThumbnailLoading, AStripDestroyedWithDecodesRunningOrQueuedIsLeftAlone) {
  PicturePipe pipe(folder / "held.png");
  ASSERT_TRUE(strip->AddFile(pipe.Path()));
  const QString queued = SavePicture(folder / "queued.png", Qt::green);
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(strip->AddFile(queued));
  ASSERT_TRUE(pipe.WaitForReader());
  // The strip's going waits for the decode in hand, so the pipe is fed from
  // another thread meanwhile: the decode ends while the strip goes, or just
  // before with its result not handed over yet.
  std::thread feeder([&] { pipe.Feed(Qt::red); });
  view.reset();  // the strip goes with its scene
  feeder.join();
  SettleDecodes();
}

// A decode stuck in a read (a network folder that stopped answering) holds a
// loader's going for the bound at most; its thread is left to end later.
TEST_F(ThumbnailLoading, ALoaderGoingAwayWaitsForAStuckDecodeOnlyForTheBound) {
  PicturePipe stuck(folder / "stuck.png");
  auto loader = std::make_unique<TvxThumbnailLoader>();
  loader->Load(0, stuck.Path(), {50, 50});
  ASSERT_TRUE(stuck.WaitForReader());
  const auto start = std::chrono::steady_clock::now();
  loader.reset();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, kDecodeJoinBound - std::chrono::milliseconds(100));
  EXPECT_LT(took, kDecodeJoinBound + std::chrono::seconds(5));
  // The read ends once the pipe is fed; nothing is delivered for it.
  stuck.Feed(Qt::red);
  SettleDecodes();
}

// A file given again under the same index while its first decode runs (it
// may have been replaced): only the decode asked for afterwards delivers.
TEST_F(ThumbnailLoading, AForgottenIndexGetsOnlyWhatIsAskedForAfterwards) {
  TvxThumbnailLoader loader;
  std::vector<std::pair<int, QColor>> arrived;
  QObject::connect(&loader, &TvxThumbnailLoader::Loaded, [&](int index, const QImage& thumbnail) {
    arrived.emplace_back(index, thumbnail.pixelColor(0, 0));
  });
  PicturePipe held(folder / "held.png");
  loader.Load(0, held.Path(), {50, 50});
  ASSERT_TRUE(held.WaitForReader());

  loader.Forget(0);
  loader.Load(0, SavePicture(folder / "again.png", Qt::green), {50, 50});
  loader.Load(1, SavePicture(folder / "other.png", Qt::blue), {50, 50});
  held.Feed(Qt::red);
  SettleDecodes();

  std::sort(arrived.begin(), arrived.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  EXPECT_EQ(arrived, (std::vector<std::pair<int, QColor>>{{0, Qt::green}, {1, Qt::blue}}));
}

// Decodes out of view get only the processor time nobody else wants: an
// item in view must not wait behind them, however long they take.
TEST_F(ThumbnailLoading, AnItemInViewIsDecodedWhileDecodesOutOfViewHoldEveryIdleThread) {
  TvxThumbnailLoader loader;
  std::vector<int> arrived;
  QObject::connect(&loader, &TvxThumbnailLoader::Loaded,
                   [&](int index, const QImage&) { arrived.push_back(index); });
  loader.Prefer(100, 103);
  std::vector<std::unique_ptr<PicturePipe>> held;
  for (int n = 0; n < std::max(2, QThread::idealThreadCount()); ++n) {
    held.push_back(std::make_unique<PicturePipe>(folder / ("held" + std::to_string(n) + ".png")));
    loader.Load(n, held.back()->Path(), {50, 50});
  }
  for (const auto& pipe : held) ASSERT_TRUE(pipe->WaitForReader());

  loader.Load(101, SavePicture(folder / "inview.png", Qt::green), {50, 50});
  EXPECT_TRUE(WaitFor([&] { return arrived == std::vector<int>{101}; }, 60000));

  for (const auto& pipe : held) pipe->Feed(Qt::red);
  SettleDecodes();
}

// Every item is a pipe, so the order the decodes open them in is seen: the
// strip is scrolled to the middle while the first decodes are held, and the
// items then in view go ahead of the forty before them.
TEST_F(ThumbnailLoading, TheItemsInViewAreDecodedBeforeTheRest) {
  constexpr int kItems = 64;
  std::vector<std::unique_ptr<PicturePipe>> pipes;
  for (int n = 0; n < kItems; ++n) {
    pipes.push_back(std::make_unique<PicturePipe>(folder / ("item" + std::to_string(n) + ".png")));
    ASSERT_TRUE(strip->AddFile(pipes.back()->Path()));
  }
  strip->SetScrollOffset(40 * 110);  // a strip 400 wide shows items 40 to 43
  const int firstInView = strip->ItemAt({1, 50});
  const int lastInView = strip->ItemAt({399, 50});
  ASSERT_EQ(firstInView, 40);
  ASSERT_EQ(lastInView, 43);

  // Decodes run on idle processor time only: a busy machine may hold them long.
  // One decode is let go at a time, and the next only once the one let go
  // has opened its next file: two opened between two looks would be seen in
  // no particular order. Once every item in view has been opened the order
  // no longer matters, and a thread for the items in view then has nothing
  // more to open.
  std::vector<int> opened;
  std::deque<int> held;
  std::vector<bool> seen(kItems, false);
  bool awaitingNext = false;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (int n = 0; n < kItems; ++n) {
          if (seen[n] || !pipes[n]->HasReader()) continue;
          seen[n] = true;
          opened.push_back(n);
          held.push_back(n);
          awaitingNext = false;
        }
        const bool viewOpened =
            std::all_of(seen.begin() + firstInView, seen.begin() + lastInView + 1,
                        [](bool itemOpened) { return itemOpened; });
        if (!held.empty() && (!awaitingNext || viewOpened)) {
          pipes[held.front()]->Feed(Qt::green);
          held.pop_front();
          awaitingNext = true;
        }
        return held.empty() && static_cast<int>(opened.size()) == kItems;
      },
      60000));
  ASSERT_TRUE(WaitFor([&] { return Arrived(0) && Arrived(kItems - 1); }));

  // Only the decodes taken up before the scroll may come between: one for
  // each thread of the idle pool and of the pool for the items in view.
  const auto isInView = [&](int item) { return item >= firstInView && item <= lastInView; };
  const auto lastOfView = std::find_if(opened.rbegin(), opened.rend(), isInView).base();
  const auto othersBefore =
      std::count_if(opened.begin(), lastOfView, [&](int item) { return !isInView(item); });
  EXPECT_LE(othersBefore, std::max(2, QThread::idealThreadCount()) + kInViewThreads);
}

// A picture stored with one bit a pixel, as some tools write a flat colour,
// is scaled in full colour: in its own two colours it dithers into noise.
// The thumbnails of pictures about to be offered are decoded ahead; the strip
// takes them when the files come, as long as the files are as they were.
class ThumbnailsDecodedAhead : public ThumbnailLoading {
 protected:
  // Writes zeros over the file in place and then marks it as used, both of
  // its times set to now, as the cache does for a file it hands out: only a
  // thumbnail decoded before the write shows anything.
  static void SpoilButLookUnchanged(const std::string& path) {
    const auto size = static_cast<std::streamsize>(std::filesystem::file_size(path));
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
        .write(std::string(static_cast<std::size_t>(size), '\0').data(), size);
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
  }

  // Adds the file to the emptied strip and waits for its thumbnail to come back.
  QImage ShownFor(const std::string& path) {
    strip->Clear();
    EXPECT_TRUE(strip->AddFile(QString::fromStdString(path)));
    SettleDecodes();
    return strip->ItemThumbnail(0);
  }
};

TEST_F(ThumbnailsDecodedAhead, TheOfferedPictureUsesTheDecodeAlreadyMade) {
  const std::string path = folder / "ahead.jpg";
  SavePicture(path, Qt::red, {400, 300});
  strip->DecodeAhead({QString::fromStdString(path)});
  // The first offer waits for the decode ahead if it has not ended yet.
  ASSERT_GT(ShownFor(path).pixelColor(50, 30).red(), 240);
  SpoilButLookUnchanged(path);
  const QImage thumbnail = ShownFor(path);
  ASSERT_FALSE(thumbnail.isNull());
  EXPECT_GT(thumbnail.pixelColor(50, 30).red(), 240);
}

TEST_F(ThumbnailsDecodedAhead, APictureReplacedMeanwhileIsDecodedAnew) {
  const std::string path = folder / "replaced.jpg";
  SavePicture(path, Qt::red, {400, 300});
  strip->DecodeAhead({QString::fromStdString(path)});
  ASSERT_GT(ShownFor(path).pixelColor(50, 30).red(), 240);
  // A download renames the new picture into place.
  const std::string fresh = folder / "fresh.jpg";
  SavePicture(fresh, Qt::blue, {400, 300});
  std::filesystem::rename(fresh, path);
  EXPECT_GT(ShownFor(path).pixelColor(50, 30).blue(), 240);
}

TEST_F(ThumbnailsDecodedAhead, AnotherListDropsTheThumbnailsDecodedForTheLast) {
  const std::string path = folder / "dropped.jpg";
  SavePicture(path, Qt::red, {400, 300});
  strip->DecodeAhead({QString::fromStdString(path)});
  ASSERT_GT(ShownFor(path).pixelColor(50, 30).red(), 240);
  strip->DecodeAhead({QString::fromStdString(folder / "other.jpg")});
  SpoilButLookUnchanged(path);
  // Decoded from the spoilt file: nothing to show.
  EXPECT_TRUE(ShownFor(path).isNull());
}

TEST(FittedPictureRead, APictureOfOneBitAPixelIsScaledInFullColour) {
  const testsupport::TempFolder folder;
  QImage mono(600, 400, QImage::Format_Mono);
  mono.setColorTable({QColor(Qt::darkYellow).rgb(), QColor(Qt::black).rgb()});
  mono.fill(0);
  const QString path = QString::fromStdString(folder / "flat.png");
  ASSERT_TRUE(mono.save(path));
  QImageReader reader(path);
  ASSERT_EQ(reader.imageFormat(), QImage::Format_Mono);
  const QImage fitted = ReadFitted(reader, QSize(110, 110), /*enlarge=*/false);
  ASSERT_EQ(fitted.size(), QSize(110, 73));
  for (int y = 0; y < fitted.height(); y += 7)
    for (int x = 0; x < fitted.width(); x += 7)
      ASSERT_EQ(fitted.pixelColor(x, y), QColor(Qt::darkYellow)) << x << "," << y;
}

}  // namespace

}  // namespace tessivar
