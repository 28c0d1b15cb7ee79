#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "MainFormTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

using uitest::MainFormTest;

// The window with nothing started and the viewer on screen: what the viewer
// page does with the rest of the window (the page alone is ViewerPageTest's).
class PictureViewerTest : public uitest::OwnClockWindowTest {
 protected:
  PictureViewerTest() : OwnClockWindowTest(100000) {
    Probe(*window).ShowViewer();
    Probe(*window).Viewer().ArrangeViewer();
    // A fresh view shows an empty caption panel: start without it.
    Probe(*window).Viewer().Controls().PanelText->SetVisible(false);
  }

  // A picture file of one colour, larger than a thumbnail.
  std::string Picture(const char* name, QColor colour = Qt::red) const {
    scenetest::SavePicture(folder / name, colour, {640, 480});
    return folder / name;
  }

  bool CaptionShown() const { return Probe(*window).Viewer().Controls().PanelText->Visible(); }
  QString Caption() const { return Probe(*window).Viewer().Controls().ImageText->Text(); }

  // Ticks the timer every 500 ms until the caption panel goes; answers how
  // long it stayed (at most a bound).
  std::uint32_t CaptionStays() {
    const std::uint32_t shown = now;
    while (CaptionShown() && now - shown < 300000) {
      now += 500;
      Probe(*window).tmr1Timer();
    }
    return now - shown;
  }
};

TEST_F(PictureViewerTest, ShowPictureShowsOnePictureWithoutStripAndKeepsItsCaptionLong) {
  const int height = window->height();
  window->UpdatePort().ShowPicture(Picture("first.png"), "Welcome");
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_FALSE(Probe(*window).Design().GUIObjectThumbnail->Visible());
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(640, 480));
  EXPECT_EQ(Caption(), "Welcome");
  EXPECT_EQ(Probe(*window).Viewer().FirstCaption(), "");
  EXPECT_EQ(window->height(), height);
  EXPECT_EQ(CaptionStays(), 100500u);
}

// The start-up picture named by the settings file is on screen at the first
// idle, before anything has been fetched.
using FirstPictureTest = MainFormTest;

TEST_F(FirstPictureTest, StartupShowsThePictureOfTheSettings) {
  scenetest::SavePicture(folder / "first.png", Qt::green, {320, 200});
  WriteSettings("[FIRST_PIC]\nFILE=first.png\ntext=Welcome\n");
  const auto window = MakeWindow();
  window->show();
  ASSERT_TRUE(uitest::RunIdles());
  EXPECT_EQ(started.size(), 3u);
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(320, 200));
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageText->Text(), "Welcome");
  EXPECT_TRUE(Probe(*window).Viewer().FirstCaption().empty());
}

}  // namespace

}  // namespace tessivar
