#pragma once

// Helpers shared by the whole-window benchmarks.

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Environment.h"
#include "scene/TvxHorzImageListBox.h"
#include "support/ChildProcess.h"
#include "support/MainFormProbe.h"
#include "support/TempFolder.h"
#include "ui/QtMainThreadDispatcher.h"
#include "ui/UnitMain.h"

namespace tessivar {

namespace bench {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// The process of a whole-window benchmark: offscreen unless a platform is
// chosen, the workers' steps run on the main thread as in the program, and
// no animation takes time.
class WindowBenchApplication {
 public:
  WindowBenchApplication(int& argc, char** argv) : application_(argc, argv) {
    QApplication::setQuitOnLastWindowClosed(false);
    SpeedFactor = 0;
  }

 private:
  struct OffscreenUnlessChosen {
    OffscreenUnlessChosen() {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  };

  OffscreenUnlessChosen platform_;  // before the application reads it
  QApplication application_;
  QtMainThreadDispatcher dispatcher_;
};

// The desktop's shared thumbnail cache in a folder of the bench's own while
// it lives: a bench that opens local pictures neither reads the user's
// entries nor leaves its own among them.
class OwnThumbnailCache {
 public:
  OwnThumbnailCache() {
    qputenv("XDG_CACHE_HOME", QFile::encodeName(QString::fromStdString(home_.Path().string())));
  }

 private:
  testsupport::TempFolder home_;
};

// Picture `n` of a set: 12 megapixels with grain enough to weigh what a
// photo weighs as a JPEG, and a disc that tells it from the others.
inline QImage GrainyPhoto(int n, QRandomGenerator& grain) {
  QImage picture(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      line[x] =
          qRgb((x / 16 + n * 60) % 200 + grain.bounded(56), (y / 12) % 200 + grain.bounded(56),
               ((x ^ y) / 8 + n * 40) % 200 + grain.bounded(56));
  }
  QPainter painter(&picture);
  painter.setBrush(QColor::fromHsv(n * 80 % 360, 200, 230));
  painter.drawEllipse(400 + n * 500, 500, 1500, 1500);
  return picture;
}

// The first argument as a count (at least 1), or `fallback` without one.
inline int CountArgument(int argc, char** argv, int fallback) {
  return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// A folder of `pictures` photos of 12 megapixels: a few distinct grainy
// JPEGs drawn in `sources`, each linked into `folder` under many names
// (photo000.jpg, photo001.jpg, ...), every name a picture of its own to the
// window, read and decoded on its own.
inline void PutLinkedPhotos(const std::filesystem::path& sources,
                            const std::filesystem::path& folder, int pictures) {
  constexpr int kDistinct = 4;
  QRandomGenerator grain(5);
  for (int n = 0; n < kDistinct; ++n) {
    const QString name = QString::fromStdString((sources / (std::to_string(n) + ".jpg")).string());
    if (!GrainyPhoto(n, grain).save(name, "jpg", 90))
      throw std::runtime_error("cannot write the pictures");
  }
  for (int n = 0; n < pictures; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "photo%03d.jpg", n);
    std::filesystem::create_hard_link(sources / (std::to_string(n % kDistinct) + ".jpg"),
                                      folder / name);
  }
}

// Whether every item the strip shows holds its thumbnail.
inline bool ThumbnailsInViewDrawn(const TvxHorzImageListBox& strip) {
  const double middle = strip.Height() / 2;
  const int first = strip.ItemAt({0, middle});
  const int last = std::max(first, strip.ItemAt({strip.Width() - 1, middle}));
  if (first < 0) return false;
  for (int item = first; item <= last; ++item)
    if (strip.ItemThumbnail(item).isNull()) return false;
  return true;
}

// Whether the strip holds `pictures` items, each with its thumbnail.
inline bool EveryThumbnailDrawn(const TvxHorzImageListBox& strip, int pictures) {
  if (strip.Count() != pictures) return false;
  for (int item = 0; item < pictures; ++item)
    if (strip.ItemThumbnail(item).isNull()) return false;
  return true;
}

// A kB figure of /proc/self/status ("VmHWM", "VmRSS"); -1 when missing.
inline long StatusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.starts_with(prefix)) return std::atol(line.c_str() + prefix.size());
  return -1;
}

// Runs the event loop one round at a time until `done` holds; false once
// `bound` has passed. A timer wakes the loop so the bound is kept when no
// worker posts anything.
inline bool RunLoopUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
  QTimer wake;
  wake.start(20);
  const Clock::time_point deadline = Clock::now() + bound;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the event loop until `done` holds (false after `bound`), noting the
// longest time between two rounds of a 1 ms timer: how long the window could
// not answer.
class LoopWatch {
 public:
  Millis LongestGap() const { return longestGap_; }

  bool RunUntil(const std::function<bool()>& done,
                std::chrono::seconds bound = std::chrono::seconds(300)) {
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    Clock::time_point last = Clock::now();
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      longestGap_ = std::max(longestGap_, Millis(now - last));
      last = now;
    });
    tick.start(1);
    return RunLoopUntil(done, bound);
  }

 private:
  Millis longestGap_{0};
};

// A shown window whose bar has one block, ready, reading `catalogue` in the
// application folder `app`; its grid cells draw pictures `bitmapSize` wide.
// Nothing is started: the caller opens the block and starts what it measures.
inline std::unique_ptr<TFormMain> WindowWithOneBlock(const std::filesystem::path& app,
                                                     const std::string& catalogue, int bitmapSize) {
  AppFolder = app.string() + "/";
  testsupport::WriteFileBytes(app / "korrin.xn", "[WIN]\nwidth=1188\nheight=658\nstate=0\n");
  testsupport::WriteFileBytes(app / "df.rar",
                              "[BLOCK]\nnum=1\ntop=5\n[bk1]\ntxt=Bench\ndb=" + catalogue +
                                  "\nsize=" + std::to_string(bitmapSize) + "\n");
  auto window = std::make_unique<TFormMain>();
  window->show();
  window->ContentPort().BuildBlockBar((app / "df.rar").string());
  window->ContentPort().CatalogueArrived(0, (app / catalogue).string());
  return window;
}

// The time the curl tool takes for `arguments` (run silent); throws when it
// is missing or fails.
inline Millis TimeCurl(const std::vector<std::string>& arguments) {
  const std::string program = QStandardPaths::findExecutable("curl").toStdString();
  if (program.empty()) throw std::runtime_error("the curl tool is missing");
  std::vector<std::string> silent{"-s"};
  silent.insert(silent.end(), arguments.begin(), arguments.end());
  const Clock::time_point start = Clock::now();
  const testsupport::ChildProcess::Ended curl =
      testsupport::RunProgram(program, {.arguments = silent});
  const Millis spent = Clock::now() - start;
  if (curl.exitCode != 0) throw std::runtime_error("curl failed: " + curl.errors);
  return spent;
}

template <typename T, typename Key>
T Median(std::vector<T> values, Key key) {
  std::sort(values.begin(), values.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
  return values[values.size() / 2];
}

inline Millis Median(std::vector<Millis> times) {
  return Median(std::move(times), [](Millis time) { return time; });
}

inline Millis Best(const std::vector<Millis>& times) {
  return *std::min_element(times.begin(), times.end());
}

}  // namespace bench

}  // namespace tessivar
