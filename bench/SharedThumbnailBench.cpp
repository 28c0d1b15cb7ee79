// A local folder of 200 JPEGs of 12 megapixels (4000 x 3000) opened in the
// window's strip twice, each time in a new window, with the desktop's shared
// thumbnail cache in a folder of the bench's own: the first opening decodes
// the pictures and fills the cache, the second fills the strip from it. Each
// is timed from the opening to every item in view holding its thumbnail, the
// first also to every thumbnail drawn.
//
//   SharedThumbnailBench [PICTURES]     (default 200)
#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "BenchFailure.h"
#include "BenchSupport.h"
#include "FigureReport.h"
#include "app/Environment.h"
#include "scene/TvxHorzImageListBox.h"
#include "support/MainFormProbe.h"
#include "support/TempFolder.h"
#include "ui/UnitMain.h"
#include "ui/ViewerPage.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Millis;

struct Opening {
  Millis inView{0};
  Millis everyThumbnail{0};
};

// Opens the folder in a new window and times it. Opening a folder shows its
// first picture and waits for that decode with the event loop running, so a
// timer of 1 ms notes when the thumbnails in view are there, meanwhile or
// after.
Opening OpenFolder(const fs::path& folder, int pictures) {
  TFormMain window;
  window.show();
  // The window laid out and drawn before the folder opens, as the user sees it.
  QCoreApplication::processEvents();
  const TvxHorzImageListBox& strip = *Probe(window).Viewer().Controls().HorzImageListBox1;
  std::optional<Millis> inView;
  QTimer watch;
  watch.setTimerType(Qt::PreciseTimer);
  Clock::time_point start;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!inView && strip.Count() == pictures && bench::ThumbnailsInViewDrawn(strip))
      inView = Clock::now() - start;
  });
  watch.start(1);
  start = Clock::now();
  Probe(window).Viewer().BrowseLocalFolder(
      QString::fromStdString((folder / "photo000.jpg").string()));
  if (!bench::RunLoopUntil([&] { return inView.has_value(); }, std::chrono::seconds(120)))
    throw std::runtime_error("the thumbnails in view did not arrive in time");
  if (!bench::RunLoopUntil([&] { return bench::EveryThumbnailDrawn(strip, pictures); },
                           std::chrono::seconds(600)))
    throw std::runtime_error("the thumbnails were not drawn in time");
  return {*inView, Clock::now() - start};
}

}  // namespace

int main(int argc, char** argv) try {
  const int pictures = bench::CountArgument(argc, argv, 200);
  const bench::OwnThumbnailCache thumbnails;
  const bench::WindowBenchApplication application(argc, argv);
  const testsupport::TempFolder app;
  const testsupport::TempFolder folder;
  AppFolder = app.Slashed();
  testsupport::WriteFileBytes(app / "korrin.xn", "[WIN]\nwidth=1188\nheight=658\nstate=0\n");
  bench::PutLinkedPhotos(app.Path(), folder.Path(), pictures);
  std::printf("picture size: %ju KiB\n", fs::file_size(app / "0.jpg") / 1024);

  const Opening first = OpenFolder(folder.Path(), pictures);
  const Opening second = OpenFolder(folder.Path(), pictures);

  std::printf("a folder of %d pictures of 4000 x 3000\n", pictures);
  std::printf("  first opening, thumbnails in view:   %8.1f ms\n", first.inView.count());
  std::printf("  first opening, every thumbnail:      %8.1f ms\n", first.everyThumbnail.count());
  std::printf("  second opening, thumbnails in view:  %8.1f ms\n", second.inView.count());
  std::printf("  second opening, every thumbnail:     %8.1f ms\n", second.everyThumbnail.count());
  bench::ReportFigure({.name = "local folder again, in view",
                       .value = second.inView.count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "<=50"});
  bench::ReportFigure({.name = "local folder first, in view",
                       .value = first.inView.count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "-"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
