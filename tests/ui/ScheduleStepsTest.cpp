// The window's side of a category whose pictures all failed to download.
#include <QString>

#include <functional>

#include "MainFormTestSupport.h"
#include "StatusTexts.h"
#include "scene/PictureFiles.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxHorzImageListBox.h"

namespace tessivar {

namespace {

// The window with nothing started.
class DownloadsFailedTest : public uitest::OwnClockWindowTest {
 protected:
  bool SpinnerStopped() const {
    return !Probe(*window).Design().AniIndicator1->Visible() &&
           !Probe(*window).Design().AniIndicator1->Enabled();
  }
};

// With an empty strip the spinner stops and the message shows. Without
// rotating texts nothing would ever take it away: it goes, and the bar gets
// back what it held, when a picture of the category arrives, when another
// category is chosen, or once it has stood a whole period.
TEST_F(DownloadsFailedTest, WithoutRotatingTextsTheMessageGoesAgain) {
  scenetest::SavePicture(folder / "p.png", Qt::red, {64, 48});
  const struct {
    const char* name;
    std::function<void()> event;
  } cases[] = {
      {"a picture arrives",
       [&] { window->ContentPort().AddStripPicture("p", folder / "p.png", 1); }},
      {"another category",
       [&] {
         Probe(*window).GridHost().CategoryChosen("Other");
         Probe(*window).GridHost().ShowCategoryPictures();
       }},
      {"a whole period",
       [&] {
         now += 9000;
         Probe(*window).tmr1Timer();
         EXPECT_EQ(Probe(*window).StatusBar().Text(), uitest::kDownloadsFailedText);
         now += 500;
         Probe(*window).tmr1Timer();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->ContentPort().ClearPictures();
    Probe(*window).tmr1Timer();
    window->MessagePort().ShowNews("news");
    window->ContentPort().ShowLoading();
    window->ContentPort().ShowDownloadsFailed();
    EXPECT_TRUE(SpinnerStopped());
    ASSERT_EQ(Probe(*window).StatusBar().Text(), uitest::kDownloadsFailedText);
    c.event();
    EXPECT_EQ(Probe(*window).StatusBar().Text(), QStringLiteral("news"));
  }
}

// A strip still holding pictures (from a category of the same name in another
// block) only loses the spinner.
TEST_F(DownloadsFailedTest, PicturesInTheStripStayWithoutAMessage) {
  scenetest::SavePicture(folder / "p.png", Qt::red, {64, 48});
  window->ContentPort().AddStripPicture("p", folder / "p.png", 1);
  window->ContentPort().ShowLoading();

  window->ContentPort().ShowDownloadsFailed();

  EXPECT_TRUE(SpinnerStopped());
  EXPECT_EQ(Probe(*window).StatusBar().Text(), "");
  EXPECT_EQ(Probe(*window).Viewer().Controls().HorzImageListBox1->Count(), 1);
}

}  // namespace

}  // namespace tessivar
