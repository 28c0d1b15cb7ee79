// Pictures drawn on a scaled display are decoded for its device pixels. The
// suite runs at the display's own scale and again at scale 2 (see
// CMakeLists.txt): a thumbnail then has twice the pixels each way.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

// The scale the run asks Qt for, 1 unless QT_SCALE_FACTOR says otherwise.
double AskedScale() {
  const char* factor = std::getenv("QT_SCALE_FACTOR");
  return factor != nullptr && *factor != '\0' ? std::atof(factor) : 1.0;
}

// Items of 110 on a strip 118 high: thumbnails fit 102 x 110 logical pixels.
TEST(DisplayScale, AStripThumbnailHasTheDevicePixelsOfItsPlace) {
  const testsupport::TempFolder folder;
  auto view = std::make_unique<TdxScene>();
  auto* strip = new TvxHorzImageListBox(view->Root());  // owned by the scene
  view->resize(400, 118);
  view->show();
  strip->SetAlign(TvxAlign::Client);
  strip->SetItemWidth(110);
  strip->SetShowFileName(false);
  ASSERT_EQ(strip->DevicePixelRatio(), AskedScale());

  QImage picture(1200, 900, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const std::string path = folder / "picture.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));
  ASSERT_TRUE(strip->AddFile(QString::fromStdString(path)));
  ASSERT_TRUE(scenetest::WaitFor([&] { return !strip->ItemThumbnail(0).isNull(); }));

  EXPECT_EQ(strip->ItemThumbnail(0).width(), static_cast<int>(std::ceil(102 * AskedScale())));
}

}  // namespace

}  // namespace tessivar
