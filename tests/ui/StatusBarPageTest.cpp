// The status bar on a bare scene: the designed controls built on a plain
// widget, the page handed its text and a clock the test owns.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MainFormTestSupport.h"
#include "StatusTexts.h"
#include "scene/TdxScene.h"
#include "scene/TvxLayout.h"
#include "scene/TvxText.h"
#include "ui/MainFormDesign.h"
#include "ui/OfflineStatus.h"
#include "ui/StatusBarPage.h"

namespace tessivar {

namespace {

using uitest::RunLoopUntil;
using Source = MainWindowPort::DirectoryFileSource;

class StatusBarPageTest : public ::testing::Test {
 protected:
  QString Status() const { return page.Text(); }

  std::uint32_t now = 1000;
  QWidget form;
  MainFormDesign design = BuildMainFormDesign(form);
  StatusBarPage page{*design.StatusText, [this] { return now; }};
};

// Two status texts of the site, turning from the first tick on.
class TurningStatusTextsTest : public StatusBarPageTest {
 protected:
  TurningStatusTextsTest() {
    page.AppendStatusTexts({"one", "two"});
    page.Tick();  // the first tick starts the clock
  }
};

TEST_F(StatusBarPageTest, TheBarFillsTheBottomPanelBesideTheSizeGripAndTakesNoClicks) {
  form.show();
  ASSERT_TRUE(RunLoopUntil([&] { return design.dxSceneMain->Root()->Width() == 1188; }));
  const TvxText& bar = *design.StatusText;
  EXPECT_EQ(bar.mapRectToScene(bar.boundingRect()), QRectF(50, 603, 1038, 55));
  EXPECT_TRUE(bar.Visible());
  EXPECT_FALSE(bar.HitTest());
  EXPECT_EQ(Status(), "");
}

TEST_F(StatusBarPageTest, StatusTextsTakeTurnsAndTheLastStaysOneMorePeriod) {
  // Near the end of the tick count's range: the turns go on across the wrap.
  now = 0xFFFFFFFFu - 20000;
  const std::uint32_t start = now;
  page.Tick();  // the first tick starts the clock
  std::vector<std::pair<std::uint32_t, std::string>> shown;
  for (int tick = 0; tick < 200; ++tick) {
    now += 500;
    // Texts published after the first tick join the rotation.
    if (now - start == 5000) {
      page.AppendStatusTexts({"one", "two"});
      page.AppendStatusTexts({"three"});
    }
    const QString before = Status();
    page.Tick();
    if (Status() != before) shown.emplace_back(now - start, Status().toStdString());
  }
  // The first tick more than 9000 ms after the last change shows the next text.
  EXPECT_EQ(shown, (std::vector<std::pair<std::uint32_t, std::string>>{{9500, "one"},
                                                                       {19000, "two"},
                                                                       {28500, "three"},
                                                                       {47500, "one"},
                                                                       {57000, "two"},
                                                                       {66500, "three"},
                                                                       {85500, "one"},
                                                                       {95000, "two"}}));
  EXPECT_EQ(page.StatusTexts(), (std::vector<std::string>{"one", "two", "three"}));
}

// Shown once, at once, ahead of the status texts for one whole period.
TEST_F(TurningStatusTextsTest, NewsShowsAWholePeriodAheadOfTheStatusTexts) {
  now += 4000;
  page.ShowNews("\xBB\xB6\xD3\xAD");  // "欢迎" in the content's code page
  EXPECT_EQ(Status(), QStringLiteral("欢迎"));
  now += 9000;
  page.Tick();
  EXPECT_EQ(Status(), QStringLiteral("欢迎"));
  now += 500;
  page.Tick();
  EXPECT_EQ(Status(), "one");
}

TEST_F(TurningStatusTextsTest, EmptyNewsShowsNothingAndKeepsTheRotation) {
  now += 9500;
  page.ShowNews("");
  EXPECT_EQ(Status(), "");
  page.Tick();
  EXPECT_EQ(Status(), "one");
}

// Shown at once, out of turn, and kept a whole period before the rotating
// texts come back.
TEST_F(TurningStatusTextsTest, TheFailedDownloadsMessageStaysAWholePeriodAheadOfTheRotation) {
  now += 9500;
  page.Tick();
  ASSERT_EQ(Status(), "one");

  now += 4000;
  page.ShowDownloadsFailed();
  EXPECT_EQ(Status(), uitest::kDownloadsFailedText);
  now += 9000;
  page.Tick();
  EXPECT_EQ(Status(), uitest::kDownloadsFailedText);
  now += 500;
  page.Tick();
  EXPECT_EQ(Status(), "two");
}

// Without rotating texts nothing would ever take the message away: told (a
// picture of its category arrived, another category was chosen) or once it
// has stood a whole period, it goes and the bar gets back what it held, also
// when it was shown twice in a row; a text put in the bar after it stays.
TEST_F(StatusBarPageTest, TheFailedDownloadsMessagePassesAndGivesTheBarBack) {
  const struct {
    const char* name;
    std::function<void()> show;
    QString standing;  // in the bar until the message's time is up
    QString afterwards;
  } cases[] = {
      {"shown", [&] { page.ShowDownloadsFailed(); }, uitest::kDownloadsFailedText,
       QStringLiteral("news")},
      {"shown twice",
       [&] {
         page.ShowDownloadsFailed();
         page.ShowDownloadsFailed();
       },
       uitest::kDownloadsFailedText, QStringLiteral("news")},
      {"a later text",
       [&] {
         page.ShowDownloadsFailed();
         page.ShowStatusOutOfTurn(QStringLiteral("later news"));
       },
       QStringLiteral("later news"), QStringLiteral("later news")},
  };
  const struct {
    const char* name;
    std::function<void()> end;
  } ends[] = {
      {"told", [&] { page.EndPassingStatus(); }},
      {"a whole period",
       [&] {
         now += 500;
         page.Tick();
       }},
  };
  for (const auto& c : cases) {
    for (const auto& e : ends) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << e.name);
      page.ShowNews("news");
      c.show();
      now += 9000;
      page.Tick();
      ASSERT_EQ(Status(), c.standing);
      e.end();
      EXPECT_EQ(Status(), c.afterwards);
    }
  }
}

// Without any directory file the bar says that the window keeps trying, over
// every failed try and for as long as it takes; the first file from the
// server gives the bar back what it held, unless a newer text took its place.
TEST_F(StatusBarPageTest, TheWordThatTheWindowKeepsTryingStaysUntilTheServerAnswers) {
  const struct {
    const char* name;
    std::function<void()> meanwhile;
    QString afterwards;
  } cases[] = {
      {"standing", [] {}, QStringLiteral("news")},
      {"replaced", [&] { page.ShowNews("later news"); }, QStringLiteral("later news")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    page.ShowNews("news");
    for (int period = 0; period < 3; ++period) {
      page.DirectoryFileFetched(Source::None);
      now += StatusRotation::kPeriodMs + 1;
      page.Tick();
      EXPECT_EQ(Status(), QString::fromUtf8(kRetryingContentServer)) << period;
    }
    c.meanwhile();
    page.DirectoryFileFetched(Source::Server);
    EXPECT_EQ(Status(), c.afterwards);
  }
}

// An earlier run's copy is said once, out of turn: the rotating texts take
// the bar after one period, and the word does not come round with them.
TEST_F(TurningStatusTextsTest, TheWordOnAnEarlierCopyIsSaidOnceOutOfTurn) {
  page.DirectoryFileFetched(Source::EarlierCopy);
  EXPECT_EQ(Status(), QString::fromUtf8(kShowingEarlierContent));
  now += 9000;
  page.Tick();
  EXPECT_EQ(Status(), QString::fromUtf8(kShowingEarlierContent));
  std::vector<std::string> shown;
  for (int tick = 0; tick < 100; ++tick) {
    now += 500;
    page.Tick();
    if (shown.empty() || shown.back() != Status().toStdString())
      shown.push_back(Status().toStdString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", "one", "two"}));
}

}  // namespace

}  // namespace tessivar
