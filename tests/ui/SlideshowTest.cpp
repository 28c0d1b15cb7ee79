/*
 * Tests the slideshow from the inside out: the show alone on a hand-moved clock, then woken by its
 * own timer on a real clock, then its interval setting, and last the show inside the viewer
 * window, driven by key presses. The show gets its time and its step as callbacks, so the clock
 * fixtures add to a counter and tick the show, which makes intervals exact to the millisecond
 * without waiting. Only the timer tests need a running event loop to get a step.
 */
#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <string>

#include "MainFormTestSupport.h"
#include "app/Settings.h"
#include "scene/TdxScene.h"
#include "scene/TvxButton.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxText.h"
#include "ui/Slideshow.h"

namespace tessivar {

namespace {

using std::chrono::milliseconds;
using uitest::RunLoopUntil;

// The show on a clock of the test's own.
class SlideshowClockTest : public ::testing::Test {
 protected:
  // Moves the clock on and lets the show look at it.
  void Pass(std::uint32_t ms) {
    // The clock moves first, since the show reads it through its callback during the tick.
    now += ms;
    show.Tick();
  }

  std::uint32_t now = 0xFFFFFFFFu - 1500;  // the tick count wraps during the show
  int steps = 0;
  // Declared after the counters its callbacks use. The second interval crosses the wrap: it begins
  // at 0xFFFFFFFF - 500 and ends at 499, and the unsigned difference is still 1000.
  Slideshow show{[this] { return now; }, [this] { ++steps; }};
};

TEST_F(SlideshowClockTest, StepsOncePerIntervalCountedFromTheLastStep) {
  show.Start(milliseconds(1000));
  EXPECT_TRUE(show.Running());
  struct Case {
    std::uint32_t pass;
    int steps;
  };
  // The passes add up: 500, 499 and 1 make the second interval. The 2500 that follow bring one
  // step, not two, and the count restarts there: were the spare 500 carried over, the next 999
  // would already step.
  for (const Case& c : {Case{999, 0}, Case{1, 1}, Case{500, 1}, Case{499, 1}, Case{1, 2},
                        Case{2500, 3}, Case{999, 3}, Case{1, 4}}) {
    SCOPED_TRACE(testing::Message() << "after " << c.pass);
    Pass(c.pass);
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(SlideshowClockTest, StoppedItNoLongerStepsAndAStartCountsAfresh) {
  show.Start(milliseconds(1000));
  Pass(600);
  show.Stop();
  EXPECT_FALSE(show.Running());
  Pass(5000);
  EXPECT_EQ(steps, 0);

  show.Start(milliseconds(1000));
  // Together with the 600 before the stop this would exceed the interval, so no step shows that
  // the earlier time was dropped.
  Pass(600);
  show.Start(milliseconds(500));  // a running show starts over
  Pass(499);
  EXPECT_EQ(steps, 0);
  Pass(1);
  EXPECT_EQ(steps, 1);
}

TEST(SlideshowTimerTest, ItsTimerWakesItOnTheRealClock) {
  QElapsedTimer clock;
  clock.start();
  int steps = 0;
  Slideshow show([&] { return static_cast<std::uint32_t>(clock.elapsed()); }, [&] { ++steps; });
  show.Start(milliseconds(20));
  // Nothing calls Tick here; the show's timer has to fire from the event loop. At least three
  // steps are asked for, as one turn of the loop may bring more.
  EXPECT_TRUE(RunLoopUntil([&] { return steps >= 3; }));
  show.Stop();
}

TEST(SlideshowTimerTest, AStepThatStopsTheShowEndsIt) {
  QElapsedTimer clock;
  clock.start();
  int steps = 0;
  // The step callback is built before the show exists, so it reaches the show through this
  // pointer, which must be set before Start.
  Slideshow* running = nullptr;
  Slideshow show([&] { return static_cast<std::uint32_t>(clock.elapsed()); },
                 [&] {
                   ++steps;
                   running->Stop();
                 });
  running = &show;
  show.Start(milliseconds(1));
  ASSERT_TRUE(RunLoopUntil([&] { return steps > 0; }));
  EXPECT_FALSE(show.Running());
  // Gives a wake-up still pending after the stop the chance to step once too often.
  EXPECT_TRUE(uitest::RunIdles());
  EXPECT_EQ(steps, 1);
}

using SlideshowSettingTest = uitest::MainFormTest;

TEST_F(SlideshowSettingTest, TheIntervalComesFromTheViewSection) {
  struct Case {
    const char* settings;
    int interval;
  };
  // A missing or non-numeric value gives 4000, while a number below 500 is raised to 500, zero and
  // negatives included.
  for (const Case& c : {Case{"", 4000}, Case{"[VIEW]\nslideshow=2500\n", 2500},
                        Case{"[VIEW]\nslideshow=500\n", 500}, Case{"[VIEW]\nslideshow=499\n", 500},
                        Case{"[VIEW]\nslideshow=0\n", 500}, Case{"[VIEW]\nslideshow=-3000\n", 500},
                        Case{"[VIEW]\nslideshow=fast\n", 4000}, Case{"[VIEW]\nslideshow=\n", 4000},
                        Case{"[OTHER]\nslideshow=900\n", 4000}}) {
    SCOPED_TRACE(c.settings);
    WriteSettings(c.settings);
    EXPECT_EQ(ReadSlideshowInterval(), c.interval);
  }
}

// The show in the window, driven by the window's clock.
class WindowSlideshowTest : public uitest::ViewerWindowTest {
 protected:
  WindowSlideshowTest() { WriteSettings("[DDF]\nurl=\n[VIEW]\nslideshow=1000\n"); }

  void Space() const { QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_Space); }

  // Moves the window's clock on and lets the show look at it.
  void Pass(std::uint32_t ms) {
    now += ms;
    Probe(*window).Viewer().TickSlideshow();
  }

  bool Running() const { return Probe(*window).Viewer().SlideshowRunning(); }
};

TEST_F(WindowSlideshowTest, TheShowStops) {
  struct Case {
    const char* when;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"on Escape", [&] { QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_Escape); }},
      {"when the grid shows", [&] { Probe(*window).ShowPreviewGrid(); }},
      {"when the strip is emptied", [&] { window->ContentPort().ClearPictures(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    // The case before may have left the viewer, so each one opens it again.
    Probe(*window).ShowViewer();
    AddPictures(2);
    Space();
    ASSERT_TRUE(Running());
    c.act();
    // One whole interval: a show still running would now step from the first picture to index 1.
    // The index is only compared with 1 because the cases need not leave the same one behind.
    Pass(1000);
    EXPECT_FALSE(Running());
    EXPECT_NE(Strip().ItemIndex(), 1);
    window->ContentPort().ClearPictures();
  }
}

TEST_F(WindowSlideshowTest, EscapeEndsAShowInFullScreenTogetherWithFullScreen) {
  AddPictures(2);
  Probe(*window).Design().BtnReturn->SetVisible(true);
  QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_F11);
  Space();
  QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_Escape);
  EXPECT_FALSE(Running());
  EXPECT_FALSE(window->isFullScreen());
  // The same key press must not leave the viewer as well, since the second half starts its show
  // from there.
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->isVisible());

  // Out of full screen, the first Escape ends the show and the next leaves the viewer.
  Space();
  QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_Escape);
  EXPECT_FALSE(Running());
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->isVisible());
  QTest::keyClick(Probe(*window).Design().dxSceneMain, Qt::Key_Escape);
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->isVisible());
}

}  // namespace

}  // namespace tessivar
