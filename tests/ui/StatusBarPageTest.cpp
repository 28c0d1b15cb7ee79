// The status bar on a bare scene: the designed controls built on a plain
// widget, the page handed its text and a clock the test owns.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdint>

#include "MainFormTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxLayout.h"
#include "scene/TvxText.h"
#include "ui/MainFormDesign.h"
#include "ui/StatusBarPage.h"

namespace tessivar {

namespace {

using uitest::RunLoopUntil;

class StatusBarPageTest : public ::testing::Test {
 protected:
  QString Status() const { return page.Text(); }

  std::uint32_t now = 1000;
  QWidget form;
  MainFormDesign design = BuildMainFormDesign(form);
  StatusBarPage page{*design.StatusText, [this] { return now; }};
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

}  // namespace

}  // namespace tessivar
