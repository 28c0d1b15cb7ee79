#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxBrush.h"

namespace tessivar {

namespace {

const QColor kBackground(0x30, 0x30, 0x30);
const QColor kLayerColour(0xFF, 0x00, 0x00);

// A red layer filling a 1188 x 658 view on a dark background.
class LayerIn3D : public ::testing::Test {
 protected:
  LayerIn3D() {
    view.SetFillColor(kBackground);
    view.setRenderHints({});  // exact colours at the edges
    layer->SetAlign(TvxAlign::Client);
    layer->SetFill(TvxBrush::Solid(kLayerColour));
    view.resize(1188, 658);
    view.show();
  }

  QRectF Drawn() const { return layer->sceneBoundingRect(); }
  // Turned, the layer is shaded, so everything but the background counts.
  QRect Painted() { return scenetest::PixelsOtherThan(view.grab().toImage(), kBackground); }

  TdxScene view;
  TdxGUIObjectLayer* layer = new TdxGUIObjectLayer(view.Root());
};

TEST_F(LayerIn3D, AtRestItCoversItsPlace) {
  EXPECT_EQ(Drawn(), QRectF(0, 0, 1188, 658));
  EXPECT_EQ(Painted(), QRect(0, 0, 1188, 658));
}

TEST_F(LayerIn3D, FartherAwayItIsSmallerAboutItsCentre) {
  layer->SetPositionZ(300);
  const QRectF drawn = Drawn();
  EXPECT_LT(drawn.width(), 1188 * 0.8);
  EXPECT_LT(drawn.height(), 658 * 0.8);
  EXPECT_NEAR(drawn.center().x(), 594, 0.5);
  EXPECT_NEAR(drawn.center().y(), 329, 0.5);
  const QRect painted = Painted();
  EXPECT_NEAR(painted.width(), drawn.width(), 2);
  EXPECT_NEAR(painted.height(), drawn.height(), 2);
}

TEST_F(LayerIn3D, TurnedAQuarterItIsEdgeOn) {
  layer->SetRotateAngleX(90);
  EXPECT_NEAR(Drawn().height(), 0, 1);
  EXPECT_TRUE(Painted().height() <= 1);
  layer->SetRotateAngleX(0);
  layer->SetRotateAngleY(90);
  EXPECT_NEAR(Drawn().width(), 0, 1);
  EXPECT_TRUE(Painted().width() <= 1);
}

TEST_F(LayerIn3D, TurningNarrowsItInPerspective) {
  layer->SetRotateAngleX(60);
  const QRectF drawn = Drawn();
  EXPECT_LT(drawn.height(), 658 * 0.6);
  // The edge turned away is shorter than the edge turned toward the viewer.
  const QImage image = view.grab().toImage();
  const QRect painted = scenetest::PixelsOtherThan(image, kBackground);
  auto rowWidth = [&](int y) {
    return scenetest::PixelsOtherThan(image.copy(0, y, image.width(), 1), kBackground).width();
  };
  EXPECT_LT(rowWidth(painted.top() + 1) + 50, rowWidth(painted.bottom() - 1));
  // It is shaded toward the ambient colour while turned.
  const QColor middle = image.pixelColor(594, 329);
  EXPECT_LT(middle.red(), 0xF0);
  EXPECT_GT(middle.red(), 0x80);
}

TEST_F(LayerIn3D, AHalfTurnShowsTheMirroredBackAtFullSize) {
  layer->SetRotateAngleX(180);
  EXPECT_NEAR(Drawn().width(), 1188, 0.5);
  EXPECT_NEAR(Drawn().height(), 658, 0.5);
  const QTransform transform = layer->sceneTransform();
  EXPECT_NEAR(transform.map(QPointF(0, 0)).y(), 658, 0.5);  // the top is at the bottom
}

}  // namespace

}  // namespace tessivar
