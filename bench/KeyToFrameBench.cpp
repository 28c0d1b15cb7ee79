// The Right key in the viewer, on a folder of 12-megapixel pictures (4000 x
// 3000) given to the program to open, the window on a virtual X screen of its
// own: from the key sent through the X server (XTest) to the first frame the
// server holds that shows the next picture, read back a pixel at a time. The
// picture after the one shown has been decoded ahead, as a user who looks at
// each picture for a moment finds it.
//
// Three figures, each the median of several keys: with no animation (speed
// factor 0), the next picture in the viewer's middle; with the slides of the
// default speed factor, the first frame of the slide (the picture shown
// leaves the pixel at its left edge) and the first frame that shows the next
// picture (at its right edge, where the slide brings it in first).
//
//   KeyToFrameBench [KEYS]     (default 9 of each kind)
#include <QColor>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QString>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchFailure.h"
#include "BenchSupport.h"
#include "FigureReport.h"
#include "app/Environment.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/ViewerPictureLoader.h"
#include "support/TempFolder.h"
#include "ui/UnitMain.h"
#include "ui/VirtualScreen.h"

// Last: Xlib defines names (Bool, Status, None...) that Qt's headers use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Millis;

constexpr int kFolderPictures = 12;
// The speed factor of a processor of 2.0 to 2.5 GHz, the default.
constexpr float kDefaultSpeedFactor = 0.3f;
constexpr auto kBound = std::chrono::seconds(60);
// Pictures apart by far more than a JPEG's rounding on a flat colour.
constexpr int kColourTolerance = 24;

QColor PictureColour(int n) {
  return QColor::fromHsv(n * 137 % 360, 220, 230);
}

// Picture `n` of the folder; the names sort in their order.
QString PictureFile(const fs::path& folder, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "flat%02d.jpg", n);
  return QString::fromStdString((folder / name).string());
}

void PutFlatPictures(const fs::path& folder) {
  for (int n = 0; n < kFolderPictures; ++n) {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(PictureColour(n));
    if (!picture.save(PictureFile(folder, n), "jpg", 90))
      throw std::runtime_error("cannot write the pictures");
  }
}

bool Near(QRgb pixel, QColor colour) {
  return std::abs(qRed(pixel) - colour.red()) <= kColourTolerance &&
         std::abs(qGreen(pixel) - colour.green()) <= kColourTolerance &&
         std::abs(qBlue(pixel) - colour.blue()) <= kColourTolerance;
}

// A connection of the bench's own to the X server the window is on: keys go
// in through XTest and the screen's pixels are read back as the server holds
// them. Used on the measuring thread only.
class ScreenProbe {
 public:
  explicit ScreenProbe(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (display_ == nullptr) throw std::runtime_error("cannot open the virtual screen");
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
      XCloseDisplay(display_);
      throw std::runtime_error("the virtual screen has no XTest");
    }
  }
  ~ScreenProbe() { XCloseDisplay(display_); }
  ScreenProbe(const ScreenProbe&) = delete;
  ScreenProbe& operator=(const ScreenProbe&) = delete;

  // Presses and releases `keysym`; returns when the press has left for the server.
  void Press(KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XFlush(display_);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

  QRgb Pixel(QPoint at) {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("cannot read the screen");
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return qRgb(static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
                static_cast<int>(value & 0xff));
  }

  // Polls `at` until `shows` holds; the time since `from`.
  Millis WaitFor(QPoint at, const std::function<bool(QRgb)>& shows, Clock::time_point from) {
    const Clock::time_point deadline = Clock::now() + kBound;
    while (!shows(Pixel(at))) {
      if (Clock::now() > deadline) throw std::runtime_error("the screen did not change in time");
    }
    return Clock::now() - from;
  }

 private:
  Display* display_;
};

// Runs `step` on the window's thread and waits for it.
template <typename Step>
auto OnWindowThread(Step step) {
  decltype(step()) result{};
  QMetaObject::invokeMethod(
      qApp, [&] { result = step(); }, Qt::BlockingQueuedConnection);
  return result;
}

struct Figures {
  std::vector<Millis> still;
  std::vector<Millis> slideStart;
  std::vector<Millis> slideShown;
};

class KeyToFrame {
 public:
  KeyToFrame(TFormMain& window, const fs::path& folder) : window_(window), folder_(folder) {}

  // The screen point of the viewer at (`across`, `down`), fractions of its
  // picture's rectangle.
  QPoint PictureScreenPoint(double across, double down) const {
    const TvxImageViewer& viewer = Viewer();
    const QRectF picture = viewer.PictureRect();
    const QPointF inViewer(picture.left() + picture.width() * across,
                           picture.top() + picture.height() * down);
    const QGraphicsView& view = *viewer.scene()->views().first();
    return view.viewport()->mapToGlobal(view.mapFromScene(viewer.mapToScene(inViewer)));
  }

  // Whether picture `n` is shown in place and its neighbours are decoded ahead.
  bool Settled(int n) const {
    const TvxImageViewer& viewer = Viewer();
    ViewerPictureLoader& pictures = Probe(window_).Viewer().ViewerPictures();
    const QSize box = viewer.DecodeBox();
    return viewer.File() == PictureFile(folder_, n) && viewer.X() == 0 &&
           pictures.Fitted(PictureFile(folder_, n), box) &&
           (n + 1 >= kFolderPictures || pictures.Fitted(PictureFile(folder_, n + 1), box));
  }

  // Right from picture `shown` on; once per key in `times`.
  void Measure(ScreenProbe& screen, int shown, int keys, QPoint at,
               const std::function<bool(QRgb, int)>& reached, std::vector<Millis>& times) {
    for (int key = 0; key < keys; ++key, ++shown) {
      const Clock::time_point deadline = Clock::now() + kBound;
      while (!OnWindowThread([&] { return Settled(shown); })) {
        if (Clock::now() > deadline) throw std::runtime_error("the viewer did not settle in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // Shown in place on the screen, not only in the scene.
      screen.WaitFor(
          at, [&](QRgb pixel) { return Near(pixel, PictureColour(shown)); }, Clock::now());
      const int next = shown + 1;
      const Clock::time_point sent = Clock::now();
      screen.Press(XK_Right);
      times.push_back(screen.WaitFor(
          at, [&](QRgb pixel) { return reached(pixel, next); }, sent));
    }
  }

 private:
  const TvxImageViewer& Viewer() const { return *Probe(window_).Viewer().Controls().ImageViewer1; }

  TFormMain& window_;
  fs::path folder_;
};

Figures MeasureKeys(TFormMain& window, const fs::path& folder, const std::string& display,
                    int keys) {
  KeyToFrame measure(window, folder);
  ScreenProbe screen(display);
  Figures figures;
  const QPoint middle = OnWindowThread([&] { return measure.PictureScreenPoint(0.5, 0.5); });
  const auto shows = [](QRgb pixel, int n) { return Near(pixel, PictureColour(n)); };
  measure.Measure(screen, 0, keys, middle, shows, figures.still);

  // The slides: back to the first picture, then on with the default speed factor.
  screen.Press(XK_Home);
  OnWindowThread([] { return SpeedFactor = kDefaultSpeedFactor; });
  const QPoint leftEdge = OnWindowThread([&] { return measure.PictureScreenPoint(0.01, 0.5); });
  const QPoint rightEdge = OnWindowThread([&] { return measure.PictureScreenPoint(0.99, 0.5); });
  const auto leaves = [](QRgb pixel, int n) { return !Near(pixel, PictureColour(n - 1)); };
  measure.Measure(screen, 0, keys, leftEdge, leaves, figures.slideStart);
  screen.Press(XK_Home);
  measure.Measure(screen, 0, keys, rightEdge, shows, figures.slideShown);
  return figures;
}

}  // namespace

int main(int argc, char** argv) try {
  const int keys = std::min(bench::CountArgument(argc, argv, 9), kFolderPictures - 1);
  const uitest::VirtualScreen screen;
  if (!screen.Ready()) throw std::runtime_error("the virtual screen did not start");
  qputenv("DISPLAY", QByteArray::fromStdString(screen.Display()));
  qputenv("QT_QPA_PLATFORM", "xcb");
  const bench::WindowBenchApplication application(argc, argv);
  const bench::OwnThumbnailCache thumbnails;
  const testsupport::TempFolder work;
  const fs::path folder = work / "flat";
  fs::create_directory(folder);
  PutFlatPictures(folder);
  const testsupport::TempFolder app;
  AppFolder = app.Slashed();
  // Content switched off: only the local pictures are shown.
  testsupport::WriteFileBytes(app / "korrin.xn",
                              "[WIN]\nwidth=1188\nheight=658\nstate=0\n[DDF]\nurl=\n");

  TFormMain window;
  window.OpenLocalPaths({QString::fromStdString(folder.string())});
  window.show();
  window.activateWindow();
  const KeyToFrame first(window, folder);
  if (!bench::RunLoopUntil([&] { return window.isActiveWindow() && first.Settled(0); }, kBound))
    throw std::runtime_error("the first picture was not shown in time");

  Figures figures;
  std::exception_ptr failure;
  std::thread measuring([&] {
    try {
      figures = MeasureKeys(window, folder, screen.Display(), keys);
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  QCoreApplication::exec();
  measuring.join();
  if (failure) std::rethrow_exception(failure);

  const Millis still = bench::Median(figures.still);
  const Millis slideStart = bench::Median(figures.slideStart);
  const Millis slideShown = bench::Median(figures.slideShown);
  std::printf("Right in the viewer, %d pictures of 4000 x 3000, %d keys each, on Xvfb\n",
              kFolderPictures, keys);
  std::printf("  no animation, key to next picture:         %8.1f ms (median, best %.1f)\n",
              still.count(), bench::Best(figures.still).count());
  std::printf("  sliding (%.1f s), key to first slide frame: %8.1f ms (median, best %.1f)\n",
              kDefaultSpeedFactor, slideStart.count(), bench::Best(figures.slideStart).count());
  std::printf("  sliding, key to next picture:              %8.1f ms (median, best %.1f)\n",
              slideShown.count(), bench::Best(figures.slideShown).count());
  bench::ReportFigure({.name = "key to next picture",
                       .value = still.count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "<=33"});
  bench::ReportFigure({.name = "key to first slide frame",
                       .value = slideStart.count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "<=33"});
  bench::ReportFigure({.name = "key to next picture, sliding",
                       .value = slideShown.count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "-"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
