/*
 * Checks property animations on scene objects, which are all driven by one shared clock. The
 * fixture replaces the clock's time source with a number, so values at exact moments can be
 * computed and compared. The waiting form of the call blocks until its animation ends, so its
 * tests use real time and zero-delay timers that act during the wait. Since the clock is shared, a
 * test should leave nothing running on it.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>

#include "SceneTestSupport.h"
#include "scene/TdxAnimationClock.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxLayout.h"

namespace tessivar {

namespace {

// Animations on a clock whose time the test sets by hand.
class FloatAnimation : public ::testing::Test {
 protected:
  FloatAnimation() {
    clock.SetTimeSource([this] { return now; });
  }
  // The time source reads a member of this fixture, and the clock outlives the fixture, so the
  // source has to be taken away here.
  ~FloatAnimation() override { clock.SetTimeSource(nullptr); }

  // Time is set first, because Tick brings the running animations to whatever the time source then
  // returns.
  void At(qint64 ms) {
    now = ms;
    clock.Tick();
  }

  TdxAnimationClock& clock = TdxAnimationClock::Instance();
  qint64 now = 0;
  TdxGUIObjectLayer layer;
};

TEST_F(FloatAnimation, MovesLinearlyToTheTarget) {
  struct Case {
    const char* property;
    double from;
    double to;
  };
  for (const Case& c : {Case{"Position.X", 0, 100}, Case{"Position.Y", 10, -10},
                        Case{"Height", 90, 0}, Case{"Opacity", 0, 1}, Case{"Position.Z", 0, 300},
                        Case{"RotateAngle.X", 180, 0}, Case{"RotateAngle.Y", 0, 180}}) {
    SCOPED_TRACE(c.property);
    layer.SetFloatProperty(c.property, c.from);
    At(1000);
    layer.AnimateFloat(c.property, c.to, 0.4);
    EXPECT_DOUBLE_EQ(*layer.FloatProperty(c.property), c.from);
    At(1100);
    EXPECT_NEAR(*layer.FloatProperty(c.property), c.from + (c.to - c.from) / 4, 1e-9);
    At(1200);
    EXPECT_NEAR(*layer.FloatProperty(c.property), (c.from + c.to) / 2, 1e-9);
    EXPECT_TRUE(clock.IsAnimating(&layer, c.property));
    At(1450);
    EXPECT_DOUBLE_EQ(*layer.FloatProperty(c.property), c.to);
    EXPECT_FALSE(clock.IsAnimating(&layer, c.property));
  }
}

// At 100 of 300 ms both values have covered a third of their way. The replacements start at that
// moment, so at 250 they are halfway back, at 90 and 150, and at 400 they are done.
TEST_F(FloatAnimation, ANewAnimationOfTheSamePropertyEndsTheRunningOneAtItsTarget) {
  layer.AnimateFloat("Position.Z", 300, 0.3);
  layer.AnimateFloat("RotateAngle.X", 180, 0.3);
  At(100);
  EXPECT_NEAR(layer.PositionZ(), 100, 1e-9);

  // The flip's second half: both properties jump to their first targets,
  // then run back from there.
  layer.AnimateFloat("RotateAngle.X", 0, 0.3);
  EXPECT_DOUBLE_EQ(layer.RotateAngleX(), 180);
  EXPECT_NEAR(layer.PositionZ(), 100, 1e-9);  // another property is left alone
  layer.AnimateFloat("Position.Z", 0, 0.3);
  EXPECT_DOUBLE_EQ(layer.PositionZ(), 300);
  At(250);
  EXPECT_NEAR(layer.RotateAngleX(), 90, 1e-9);
  EXPECT_NEAR(layer.PositionZ(), 150, 1e-9);
  At(400);
  EXPECT_DOUBLE_EQ(layer.RotateAngleX(), 0);
  EXPECT_DOUBLE_EQ(layer.PositionZ(), 0);
  EXPECT_EQ(clock.RunningCount(), 0);
}

// The second call on the other object jumps it to 100 and then runs to 50, so halfway it stands at
// 75. The layer, still on its first run, stands at 50.
TEST_F(FloatAnimation, AnObjectOfItsOwnAnimatesIndependently) {
  TdxGUIObjectLayer other;
  layer.AnimateFloat("Position.X", 100, 1);
  other.AnimateFloat("Position.X", 100, 1);
  other.AnimateFloat("Position.X", 50, 1);  // ends only the other object's first one
  At(500);
  EXPECT_NEAR(layer.X(), 50, 1e-9);
  EXPECT_NEAR(other.X(), 75, 1e-9);
  // Lets both animations finish, so none stays on the shared clock.
  At(1000);
}

TEST_F(FloatAnimation, ADurationUnderAMillisecondSetsTheValueAtOnce) {
  layer.AnimateFloat("Opacity", 0.3, 0.0009);
  EXPECT_DOUBLE_EQ(layer.Opacity(), 0.3);
  EXPECT_EQ(clock.RunningCount(), 0);

  // Also ends a running animation of that property first.
  layer.AnimateFloat("Position.X", 100, 1);
  layer.AnimateFloatWait("Position.X", 40, 0);
  EXPECT_DOUBLE_EQ(layer.X(), 40);
  EXPECT_EQ(clock.RunningCount(), 0);
}

// Even a zero duration, which otherwise sets the value at once, changes nothing while the object
// is hidden.
TEST_F(FloatAnimation, AnObjectThatIsNotVisibleKeepsItsValue) {
  layer.SetVisible(false);
  layer.AnimateFloat("Position.X", 100, 0.3);
  layer.AnimateFloat("Opacity", 0.2, 0);
  // Time stands still here unless the test moves it, so a wait that really began would not end.
  layer.AnimateFloatWait("Height", 90, 0.3);  // returns at once
  At(1000);
  EXPECT_DOUBLE_EQ(layer.X(), 0);
  EXPECT_DOUBLE_EQ(layer.Opacity(), 1);
  EXPECT_DOUBLE_EQ(layer.Height(), 0);
  EXPECT_EQ(clock.RunningCount(), 0);
}

TEST_F(FloatAnimation, AnUnknownPropertyDoesNotAnimate) {
  layer.AnimateFloat("Position.W", 100, 0.3);
  EXPECT_EQ(clock.RunningCount(), 0);
}

// The tick after the deletion is the point: the clock must no longer reach for the object.
TEST_F(FloatAnimation, AnAnimationOfADestroyedObjectEndsQuietly) {
  auto* doomed = new TvxLayout();
  doomed->AnimateFloat("Position.X", 100, 1);
  delete doomed;
  At(500);
  EXPECT_EQ(clock.RunningCount(), 0);
}

// The waiting form runs on the real clock: the test only asks that it ends.
TEST(WaitingAnimation, ReturnsWhenDoneWithTheEventLoopRunningMeanwhile) {
  TvxLayout panel;
  bool timerFired = false;
  double heightWhenTimerFired = -1;
  // Nothing but an event loop running inside the waiting call can fire this timer before the
  // checks. The height it records, below 90, shows that it fired before the animation ended.
  QTimer::singleShot(0, [&] {
    timerFired = true;
    heightWhenTimerFired = panel.Height();
  });
  panel.AnimateFloatWait("Height", 90, 0.1);
  EXPECT_DOUBLE_EQ(panel.Height(), 90);
  EXPECT_TRUE(timerFired);
  EXPECT_LT(heightWhenTimerFired, 90);
}

TEST(WaitingAnimation, ReturnsWhenItsAnimationIsReplacedOrItsObjectDestroyed) {
  TvxLayout panel;
  QTimer::singleShot(0, [&] { panel.AnimateFloat("Height", 40, 0); });
  panel.AnimateFloatWait("Height", 90, 5);
  EXPECT_DOUBLE_EQ(panel.Height(), 40);  // ended at 90, then set to 40

  // The object dies while its own member function is still waiting. The QPointer turns null on
  // destruction, so the test can ask about it without touching freed memory.
  QPointer<TvxLayout> doomed = new TvxLayout();
  QTimer::singleShot(0, [&] { delete doomed.data(); });
  doomed->AnimateFloatWait("Position.X", 100, 5);
  EXPECT_TRUE(doomed.isNull());
}

}  // namespace

}  // namespace tessivar
