#include <QPointer>

#include "MainFormTestSupport.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxFlashPlayer.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

using uitest::MainFormTest;
using uitest::RunLoopUntil;

class TransitionsTest : public MainFormTest {
 protected:
  // The window is a member with an initialiser, so it is already built when this body sets the
  // factor.
  TransitionsTest() { SpeedFactor = 0.3f; }

  bool Animating(const char* property) const {
    return TdxAnimationClock::Instance().IsAnimating(Probe(*window).Design().GUIObjectLayerImage,
                                                     property);
  }

  bool AtRest() const {
    const TdxGUIObjectLayer* layer = Probe(*window).Design().GUIObjectLayerImage;
    return TdxAnimationClock::Instance().RunningCount() == 0 && layer->PositionZ() == 0 &&
           layer->RotateAngleX() == 0 && layer->RotateAngleY() == 0;
  }

  std::unique_ptr<TFormMain> window = MakeWindow();
};

TEST_F(TransitionsTest, FlipTurnsAboutTheAxisOfTheWindowShape) {
  struct Case {
    QSize size;
    const char* turned;
    const char* still;
  };
  for (const Case c : {Case{{1188, 658}, "RotateAngle.X", "RotateAngle.Y"},
                       Case{{600, 800}, "RotateAngle.Y", "RotateAngle.X"},
                       Case{{700, 700}, "RotateAngle.Y", "RotateAngle.X"}}) {
    SCOPED_TRACE(c.turned);
    window->resize(c.size);
    Probe(*window).ShowViewer();
    // The first half ended at its targets; the second half turns back from there.
    const TdxGUIObjectLayer* layer = Probe(*window).Design().GUIObjectLayerImage;
    EXPECT_EQ(layer->PositionZ(), 300);
    EXPECT_EQ(*layer->FloatProperty(c.turned), 180);
    EXPECT_EQ(*layer->FloatProperty(c.still), 0);
    EXPECT_TRUE(Animating(c.turned));
    EXPECT_TRUE(Animating("Position.Z"));
    EXPECT_FALSE(Animating(c.still));
    EXPECT_TRUE(RunLoopUntil([&] { return AtRest(); }));
  }
}

TEST_F(TransitionsTest, NoFlipWithoutSpeed) {
  SpeedFactor = 0;
  Probe(*window).ShowViewer();
  EXPECT_TRUE(AtRest());
  Probe(*window).ShowPreviewGrid();
  EXPECT_TRUE(AtRest());
}

TEST_F(TransitionsTest, SecondShowViewerInARowFlipsAgain) {
  Probe(*window).ShowViewer();
  Probe(*window).ShowViewer();
  EXPECT_EQ(Probe(*window).Design().GUIObjectLayerImage->RotateAngleX(), 180);
  EXPECT_TRUE(Animating("RotateAngle.X"));
  EXPECT_TRUE(RunLoopUntil([&] { return AtRest(); }));
}

TEST_F(TransitionsTest, ViewerAndGridSwitchTheirParts) {
  Probe(*window).ShowViewer();
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_TRUE(Probe(*window).Design().GUIObjectThumbnail->Visible());
  EXPECT_FALSE(Probe(*window).Design().PreviewScrollBox->Visible());
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Align(), TvxAlign::Client);

  Probe(*window).ShowPreviewGrid();
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_FALSE(Probe(*window).Design().GUIObjectThumbnail->Visible());
  EXPECT_TRUE(Probe(*window).Design().PreviewScrollBox->Visible());
  EXPECT_EQ(Probe(*window).Design().PreviewScrollBox->Align(), TvxAlign::Client);
}

TEST_F(TransitionsTest, MovieThenGridDestroysThePlayerAndHidesTheLoadingText) {
  Probe(*window).GridHost().PlayMovie("http://127.0.0.1:1/no/such/movie.swf");
  const QPointer<TvxFlashPlayer> player = Probe(*window).FlashPlayer();
  ASSERT_FALSE(player.isNull());
  EXPECT_TRUE(player->Visible());
  EXPECT_EQ(player->Align(), TvxAlign::Client);
  EXPECT_EQ(player->Padding(), QMarginsF(10, 10, 10, 10));
  EXPECT_EQ(player->Movie(), QUrl("http://127.0.0.1:1/no/such/movie.swf"));
  EXPECT_TRUE(Probe(*window).Design().LoaddingText->Visible());
  EXPECT_FALSE(Probe(*window).Design().PreviewScrollBox->Visible());
  EXPECT_TRUE(AtRest());  // no flip for a movie

  Probe(*window).ShowPreviewGrid();
  EXPECT_TRUE(player.isNull());
  EXPECT_EQ(Probe(*window).FlashPlayer(), nullptr);
  EXPECT_FALSE(Probe(*window).Design().LoaddingText->Visible());
  EXPECT_TRUE(Probe(*window).Design().PreviewScrollBox->Visible());
}

}  // namespace

}  // namespace tessivar
