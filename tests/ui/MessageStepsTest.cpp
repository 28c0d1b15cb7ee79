// The window's side of the message client: the news it fetched.
#include "MainFormTestSupport.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

// The window with nothing started and two status texts to turn.
class NewsTest : public uitest::OwnClockWindowTest {
 protected:
  NewsTest() {
    window->AppendStatusTexts({"one", "two"});
    window->tmr1Timer();  // the first tick starts the clock
  }

  QString Status() const { return Probe(*window).StatusBar().Text(); }
};

// Shown once, at once, ahead of the status texts for one whole period.
TEST_F(NewsTest, NewsShowsAWholePeriodAheadOfTheStatusTexts) {
  now += 4000;
  window->ShowNews("\xBB\xB6\xD3\xAD");  // "欢迎" in the content's code page
  EXPECT_EQ(Status(), QStringLiteral("欢迎"));
  now += 9000;
  window->tmr1Timer();
  EXPECT_EQ(Status(), QStringLiteral("欢迎"));
  now += 500;
  window->tmr1Timer();
  EXPECT_EQ(Status(), "one");
}

TEST_F(NewsTest, EmptyNewsShowsNothingAndKeepsTheRotation) {
  now += 9500;
  window->ShowNews("");
  EXPECT_EQ(Status(), "");
  window->tmr1Timer();
  EXPECT_EQ(Status(), "one");
}

}  // namespace

}  // namespace tessivar
