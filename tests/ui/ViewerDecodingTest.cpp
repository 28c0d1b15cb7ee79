#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "ViewerPageTestSupport.h"
#include "scene/PictureFiles.h"
#include "scene/SceneTestSupport.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxText.h"
#include "scene/ViewerPictureLoader.h"

namespace tessivar {

namespace {

using uitest::RunLoopUntil;

// Pictures larger than the viewer, so every decode for it is a smaller one.
constexpr QSize kPictureSize(2000, 1500);

// JPEG keeps a flat colour only roughly.
bool NearColour(const QColor& seen, const QColor& wanted) {
  // The limit holds per channel: 39 off passes, 40 fails. The pure colours used here differ from
  // one another by 255 in at least one channel, so they can't be confused.
  return std::abs(seen.red() - wanted.red()) < 40 && std::abs(seen.green() - wanted.green()) < 40 &&
         std::abs(seen.blue() - wanted.blue()) < 40;
}

class ViewerDecodingTest : public uitest::ViewerPageTest {
 protected:
  ViewerDecodingTest() {
    QObject::connect(design.AniIndicator1, &QGraphicsObject::visibleChanged, [this] {
      if (design.AniIndicator1->Visible()) ++spinnerShown;
    });
  }

  // Adds one JPEG per colour to the strip, captioned by its position.
  void AddColours(const std::vector<QColor>& colours) {
    for (const QColor& colour : colours) {
      const int place = Strip().Count();
      page.AddStripPicture(std::to_string(place), Jpeg(place, colour), place);
    }
  }

  // Adds `pipe` to the strip as the picture "slow", behind whatever is there,
  // and lets its thumbnail read the pipe first: the viewer's decode of it
  // then waits until the test feeds the pipe again.
  void AddSlowPicture(scenetest::PicturePipe& pipe) {
    page.AddStripPicture("slow", pipe.Path().toStdString(), Strip().Count());
    ASSERT_TRUE(pipe.WaitForReader());
    pipe.Feed(Qt::black);
    const int item = Strip().Count() - 1;
    ASSERT_TRUE(RunLoopUntil([&] { return !Strip().ItemThumbnail(item).isNull(); }));
  }

  std::string Jpeg(int index, const QColor& colour, QSize size = kPictureSize) const {
    std::string path = folder / ("p" + std::to_string(index) + ".jpg");
    scenetest::SavePicture(path, colour, size);
    return path;
  }

  ViewerPictureLoader& Pictures() { return page.ViewerPictures(); }
  QString File(int index) const { return Strip().ItemFileName(index); }
  QSize Box() const { return design.ImageViewer1->DecodeBox(); }
  bool Held(int index) { return Pictures().Fitted(File(index), Box()).has_value(); }
  bool Kept(int index) { return Held(index) || Pictures().Decoding(File(index)); }

  bool Shows(const QColor& colour) const {
    const QImage shown = design.ImageViewer1->Bitmap();
    return !shown.isNull() && NearColour(shown.pixelColor(shown.rect().center()), colour);
  }

  int spinnerShown = 0;
};

TEST_F(ViewerDecodingTest, TheNeighboursAreDecodedAheadWithinTheBudgetAndReleasedWhenLeft) {
  AddColours({Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan});
  Strip().SetItemIndex(2);
  ASSERT_TRUE(RunLoopUntil([&] { return Held(1) && Held(3); }));
  EXPECT_FALSE(Kept(0));
  EXPECT_FALSE(Kept(4));
  const qint64 screenSized = static_cast<qint64>(Box().width()) * Box().height() * 4;
  EXPECT_LE(Pictures().BytesHeld(), ViewerPictureLoader::kFittedDecodesHeld * screenSized);

  // Decoded ahead: shown at once, without the spinner.
  spinnerShown = 0;
  Strip().SetItemIndex(3);
  EXPECT_TRUE(Shows(Qt::yellow));
  EXPECT_EQ(design.ImageText->Text(), "3");
  EXPECT_EQ(spinnerShown, 0);
  EXPECT_FALSE(Kept(1));
  ASSERT_TRUE(RunLoopUntil([&] { return Held(2) && Held(4); }));
  EXPECT_LE(Pictures().BytesHeld(), ViewerPictureLoader::kFittedDecodesHeld * screenSized);
}

TEST_F(ViewerDecodingTest, APictureReplacedOnDiskIsDecodedAfresh) {
  AddColours({Qt::red, Qt::green, Qt::blue});
  Strip().SetItemIndex(1);
  ASSERT_TRUE(RunLoopUntil([&] { return Held(2); }));
  Jpeg(2, Qt::magenta, {1600, 1500});
  Strip().SetItemIndex(2);
  EXPECT_TRUE(Shows(Qt::magenta));
  EXPECT_EQ(design.ImageViewer1->Bitmap().size(), QSize(1600, 1500));
}

// Leaving full screen or a resized window: the next picture is still shown
// from a decode ready for the viewer as it is now.
TEST_F(ViewerDecodingTest, TheNeighboursAreDecodedAgainForANewViewerSize) {
  AddColours({Qt::red, Qt::green, Qt::blue});
  Strip().SetItemIndex(1);
  ASSERT_TRUE(RunLoopUntil([&] { return Held(0) && Held(2); }));
  const QSize before = Box();
  // The strip hidden, as in full screen: the viewer grows.
  design.GUIObjectThumbnail->SetVisible(false);
  ASSERT_NE(Box(), before);
  ASSERT_TRUE(RunLoopUntil([&] { return Held(0) && Held(1) && Held(2); }));
  EXPECT_LE(Pictures().BytesHeld(), ViewerPictureLoader::kFittedDecodesHeld *
                                        static_cast<qint64>(Box().width()) * Box().height() * 4);

  spinnerShown = 0;
  Strip().SetItemIndex(2);
  EXPECT_TRUE(Shows(Qt::blue));
  EXPECT_EQ(spinnerShown, 0);
}

// Another category or folder: nothing decoded for the old strip stays, and a
// picture of it still being decoded never reaches the viewer.
TEST_F(ViewerDecodingTest, ClearingTheStripLetsItsDecodesAndItsAwaitedPictureGo) {
  AddColours({Qt::red, Qt::green});
  scenetest::PicturePipe pipe(folder / "slow.png");
  ASSERT_NO_FATAL_FAILURE(AddSlowPicture(pipe));
  Strip().SetItemIndex(0);
  ASSERT_TRUE(RunLoopUntil([&] { return Held(0) && Held(1); }));
  const QString shown = File(0);

  QTimer::singleShot(0, [&] {
    // Being read: the decode runs on and ends after the strip was cleared.
    ASSERT_TRUE(pipe.WaitForReader());
    page.ShowCategoryStrip("", "", "");
    pipe.Feed(Qt::blue, {320, 240});
  });
  Strip().SetItemIndex(2);
  EXPECT_EQ(Strip().Count(), 0);
  EXPECT_FALSE(Viewer().HasPicture());
  EXPECT_FALSE(SpinnerRuns());
  EXPECT_FALSE(Pictures().Decoding(shown));
  EXPECT_FALSE(Pictures().Fitted(shown, Box()));
  EXPECT_EQ(Pictures().BytesHeld(), 0);
}

TEST_F(ViewerDecodingTest, AColdPictureSlidesInWhenItArrivesWithTheSpinnerMeanwhile) {
  AddColours({Qt::red, Qt::green});
  scenetest::PicturePipe pipe(folder / "slow.png");
  ASSERT_NO_FATAL_FAILURE(AddSlowPicture(pipe));
  Strip().SetItemIndex(0);

  bool checkedDuringWait = false;
  QTimer::singleShot(0, [&] {
    // The old picture is out of sight and kept; the window goes on.
    EXPECT_TRUE(SpinnerRuns());
    EXPECT_EQ(design.ImageViewer1->X(), form.width());
    EXPECT_TRUE(Shows(Qt::red));
    ASSERT_TRUE(pipe.WaitForReader());
    pipe.Feed(Qt::blue, {320, 240});
    checkedDuringWait = true;
  });
  Strip().SetItemIndex(2);
  EXPECT_TRUE(checkedDuringWait);
  EXPECT_TRUE(Shows(Qt::blue));
  EXPECT_EQ(design.ImageViewer1->X(), 0);
  EXPECT_EQ(design.ImageText->Text(), "slow");
  EXPECT_FALSE(SpinnerRuns());
}

TEST_F(ViewerDecodingTest, ANewerSelectionBeatsAnOlderSlowOne) {
  AddColours({Qt::red, Qt::green});
  scenetest::PicturePipe pipe(folder / "slow.png");
  ASSERT_NO_FATAL_FAILURE(AddSlowPicture(pipe));
  Strip().SetItemIndex(0);
  ASSERT_TRUE(RunLoopUntil([&] { return Held(1); }));

  QTimer::singleShot(0, [&] { Strip().SetItemIndex(1); });
  Strip().SetItemIndex(2);
  EXPECT_EQ(Strip().ItemIndex(), 1);
  EXPECT_TRUE(Shows(Qt::green));
  EXPECT_EQ(design.ImageText->Text(), "1");
  EXPECT_FALSE(SpinnerRuns());

  // The slow picture, still a neighbour, arrives later and changes nothing.
  ASSERT_TRUE(pipe.WaitForReader());
  pipe.Feed(Qt::blue, {320, 240});
  ASSERT_TRUE(RunLoopUntil([&] { return Held(2); }));
  EXPECT_TRUE(Shows(Qt::green));
  EXPECT_EQ(design.ImageViewer1->X(), 0);
  EXPECT_EQ(design.ImageText->Text(), "1");
}

TEST_F(ViewerDecodingTest, AnUndecodableFileShowsThatItCannotBeRead) {
  AddColours({Qt::red});
  testsupport::WriteFileBytes(folder / "broken.jpg", "not a picture");
  page.AddStripPicture("broken", folder / "broken.jpg", Strip().Count());
  Strip().SetItemIndex(0);
  Strip().SetItemIndex(1);
  EXPECT_FALSE(design.ImageViewer1->HasPicture());
  EXPECT_EQ(design.ImageViewer1->Notice(), "无法读取图片");
  EXPECT_EQ(design.ImageText->Text(), "");
  EXPECT_FALSE(SpinnerRuns());
}

}  // namespace

}  // namespace tessivar
