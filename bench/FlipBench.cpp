// Frames per second actually painted while the image layer flips (depth 300
// and a half turn, then back, 0.3 s each) on a 1188 x 658 view filled with a
// picture, drawn by the raster engine offscreen.
//
//   FlipBench [RUNS]     (default 3 runs of 10 flips; the median is the figure)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "FigureReport.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxImageViewer.h"

using namespace tessivar;

namespace {

constexpr double kSpeedFactor = 0.3;
// Each flip goes there and back at 0.3 s each way, so a run of ten lasts about 6 s.
constexpr int kFlips = 10;

class PaintCounter : public QObject {
 public:
  int frames = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++frames;
    // The base class returns false, so the viewport still receives the event and paints. Returning
    // true would swallow it and count frames that were never drawn.
    return QObject::eventFilter(watched, event);
  }
};

QImage Picture() {
  QImage picture(1600, 1000, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 1600, 1000);
  gradient.setColorAt(0, QColor(0x20, 0x60, 0xC0));
  gradient.setColorAt(1, QColor(0xF0, 0xC0, 0x40));
  painter.fillRect(picture.rect(), gradient);
  for (int i = 0; i < 200; ++i) {
    // The steps scatter the squares over the picture: square 17 lands at x = 1649 % 1600 = 49, y =
    // 901. Those reaching past an edge are clipped.
    painter.fillRect((i * 97) % 1600, (i * 53) % 1000, 40, 40, QColor::fromHsv(i % 360, 200, 220));
  }
  return picture;
}

// Frames painted per second over kFlips flips there and back.
double FramesPerSecond(TdxScene& view, TdxGUIObjectLayer& layer) {
  PaintCounter counter;
  // A scroll area's contents are painted on its viewport, so the filter sits there and not on the
  // view.
  view.viewport()->installEventFilter(&counter);
  QElapsedTimer elapsed;
  elapsed.start();
  for (int flip = 0; flip < kFlips; ++flip) {
    layer.AnimateFloat("Position.Z", 300, kSpeedFactor);
    layer.AnimateFloatWait("RotateAngle.X", 180, kSpeedFactor);
    layer.AnimateFloat("Position.Z", 0, kSpeedFactor);
    layer.AnimateFloatWait("RotateAngle.X", 0, kSpeedFactor);
  }
  // Paint events still queued are handled while the filter is in place and the clock runs, so they
  // count in both frames and time.
  QApplication::processEvents();
  view.viewport()->removeEventFilter(&counter);
  const double seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
  std::printf("flip: %d flips in %.2f s, %d frames painted, %.1f frames per second\n", kFlips,
              seconds, counter.frames, counter.frames / seconds);
  return counter.frames / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is no number, and max raises that to 1, so `rates` is never empty.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // QApplication picks its platform plugin while it is constructed, so this must come first. A
  // platform set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  TdxScene view;
  view.SetFillColor(QColor(0x30, 0x30, 0x30));
  view.SetAmbientColor(QColor(0x20, 0x20, 0x20));
  auto* layer = new TdxGUIObjectLayer(view.Root());
  layer->SetAlign(TvxAlign::Client);
  auto* viewer = new TvxImageViewer(layer);
  viewer->SetAlign(TvxAlign::Client);
  viewer->SetBitmap(Picture());
  view.resize(1188, 658);
  view.show();
  // Handles the events of the first showing before any timing starts, so they stay out of the
  // first run.
  QApplication::processEvents();

  std::vector<double> rates;
  rates.reserve(static_cast<std::size_t>(runs));
  for (int run = 0; run < runs; ++run) rates.push_back(FramesPerSecond(view, *layer));
  std::sort(rates.begin(), rates.end());
  // With an even number of runs this takes the upper of the two middle rates: index 2 of 4.
  bench::ReportFigure({.name = "flip",
                       .value = rates[rates.size() / 2],
                       .unit = "fps",
                       .anchor = std::nullopt,
                       .goal = ">=60"});
  return 0;
}
