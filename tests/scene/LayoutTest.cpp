/*
 * Checks the rectangles that docked controls get in a scene, and that they get new ones when a
 * neighbour is shown, hidden or widened or the view is resized. A fixture builds a window-like
 * tree of layers which its tests alter and measure; a separate test covers padding, docking order
 * and anchoring in a scene of its own. Rectangles are read straight after each change with no
 * event loop run between, so layout must be finished when the call returns.
 */
#include <gtest/gtest.h>

#include "scene/TdxGUILayout.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxButton.h"
#include "scene/TvxLayout.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

// Position is relative to the parent, not the view: the image area reads (0, 0) although its
// parent starts at y 88.
QRectF Geometry(const TvxControl* control) {
  return QRectF(control->X(), control->Y(), control->Width(), control->Height());
}

// The main window's frame: bars at top and bottom, a right panel that is
// never shown, and the image area with its guide and thumbnail layers.
class WindowLayout : public ::testing::Test {
 protected:
  WindowLayout() {
    top->SetAlign(TvxAlign::MostTop);
    top->SetHeight(88);
    bottom->SetAlign(TvxAlign::MostBottom);
    bottom->SetHeight(55);
    mainArea->SetAlign(TvxAlign::Client);
    right->SetWidth(268);
    right->SetAlign(TvxAlign::Right);
    right->SetVisible(false);
    image->SetAlign(TvxAlign::Client);
    imageLayer->SetAlign(TvxAlign::Client);
    guide->SetHeight(36);
    guide->SetAlign(TvxAlign::Top);
    thumbnails->SetHeight(118);
    thumbnails->SetAlign(TvxAlign::Bottom);
    thumbnails->SetVisible(false);
    view.resize(1188, 658);
    view.show();
  }

  // Must stay first: members are initialised in declaration order, and the controls below need
  // view.Root().
  TdxScene view;
  TdxGUIObjectLayer* top = new TdxGUIObjectLayer(view.Root());
  TdxGUIObjectLayer* bottom = new TdxGUIObjectLayer(view.Root());
  TdxGUILayout* mainArea = new TdxGUILayout(view.Root());
  TdxGUILayout* right = new TdxGUILayout(mainArea);
  TdxGUILayout* image = new TdxGUILayout(mainArea);
  // Created before the guide so that child order is not what decides.
  TdxGUIObjectLayer* imageLayer = new TdxGUIObjectLayer(image);
  TdxGUIObjectLayer* guide = new TdxGUIObjectLayer(image);
  TdxGUIObjectLayer* thumbnails = new TdxGUIObjectLayer(image);
};

TEST_F(WindowLayout, BandsClaimTheirSpaceAndTheRestIsFilled) {
  EXPECT_EQ(Geometry(view.Root()), QRectF(0, 0, 1188, 658));
  EXPECT_EQ(Geometry(top), QRectF(0, 0, 1188, 88));
  EXPECT_EQ(Geometry(bottom), QRectF(0, 603, 1188, 55));
  // The bars leave 658 - 88 - 55 = 515 of the height.
  EXPECT_EQ(Geometry(mainArea), QRectF(0, 88, 1188, 515));
  // The hidden right panel takes no space.
  EXPECT_EQ(Geometry(image), QRectF(0, 0, 1188, 515));
  EXPECT_EQ(Geometry(guide), QRectF(0, 0, 1188, 36));
  // The guide comes off first although this layer is older: 515 - 36 = 479.
  EXPECT_EQ(Geometry(imageLayer), QRectF(0, 36, 1188, 479));
}

TEST_F(WindowLayout, ShowingAndHidingALayerLaysTheRestOutAgain) {
  right->SetVisible(true);
  // 1188 - 268 = 920 is both the panel's left edge and the image's remaining width.
  EXPECT_EQ(Geometry(right), QRectF(920, 0, 268, 515));
  EXPECT_EQ(Geometry(image), QRectF(0, 0, 920, 515));
  thumbnails->SetVisible(true);
  EXPECT_EQ(Geometry(thumbnails), QRectF(0, 397, 920, 118));
  // Between guide and thumbnails: 515 - 36 - 118 = 361.
  EXPECT_EQ(Geometry(imageLayer), QRectF(0, 36, 920, 361));
  right->SetVisible(false);
  thumbnails->SetVisible(false);
  EXPECT_EQ(Geometry(imageLayer), QRectF(0, 36, 1188, 479));
}

TEST_F(WindowLayout, ResizingTheViewLaysEverythingOutAgain) {
  view.resize(800, 600);
  EXPECT_EQ(Geometry(bottom), QRectF(0, 545, 800, 55));
  // The image area is now 600 - 88 - 55 = 457 high, less 36 for the guide.
  EXPECT_EQ(Geometry(imageLayer), QRectF(0, 36, 800, 421));
}

TEST(Alignment, PaddingDockingAndAnchoredPlacement) {
  TdxScene view;
  view.resize(400, 100);
  view.show();
  auto* panel = new TvxLayout(view.Root());
  panel->SetAlign(TvxAlign::Client);

  auto* status = new TvxText(panel);
  status->SetAlign(TvxAlign::Client);
  status->SetPadding(QMarginsF(50, 0, 100, 0));
  // Padding is taken out of the filled space: 400 - 50 - 100 = 250.
  EXPECT_EQ(Geometry(status), QRectF(50, 0, 250, 100));

  // Docked left one after the other: widening the first moves the second.
  auto* guide = new TvxLayout(view.Root());
  guide->SetBounds(0, 0, 400, 36);
  auto* guideText = new TvxText(guide);
  guideText->SetWidth(210);
  guideText->SetAlign(TvxAlign::Left);
  guideText->SetPadding(QMarginsF(15, 5, 5, 5));
  auto* back = new TvxSpeedButton(guide);
  back->SetWidth(60);
  back->SetAlign(TvxAlign::Left);
  back->SetPadding(QMarginsF(10, 5, 0, 5));
  EXPECT_EQ(Geometry(guideText), QRectF(15, 5, 210, 26));
  // Neighbouring paddings add up: the text uses 15 + 210 + 5 = 230, and the button's own left 10
  // puts it at 240.
  EXPECT_EQ(Geometry(back), QRectF(240, 5, 60, 26));
  guideText->SetWidth(100);
  EXPECT_EQ(Geometry(back), QRectF(130, 5, 60, 26));

  // Anchored to the top right corner, it follows the right edge.
  auto* close = new TvxButton(view.Root());
  close->SetSize(20, 20);
  close->SetPadding(QMarginsF(0, 5, 3, 0));
  close->SetAlign(TvxAlign::TopRight);
  // Right edge less width and right padding: 400 - 20 - 3 = 377.
  EXPECT_EQ(Geometry(close), QRectF(377, 5, 20, 20));
  view.resize(500, 100);
  EXPECT_EQ(Geometry(close), QRectF(477, 5, 20, 20));

  auto* spinner = new TvxLayout(view.Root());
  spinner->SetBounds(30, 0, 100, 50);
  spinner->SetAlign(TvxAlign::VertCenter);
  // Only y is computed, (100 - 50) / 2 = 25; x and the size stay as set.
  EXPECT_EQ(Geometry(spinner), QRectF(30, 25, 100, 50));
}

}  // namespace

}  // namespace tessivar
