// A folder of 200 local 12-megapixel pictures (4000 x 3000) given to the
// program to open: from the window being shown until its first picture is
// on screen, fitted to the viewer. The paths are handed over before the
// window is shown, as the process entry does. The median of several openings,
// in a new window each.
//
//   CommandLineOpenBench [OPENINGS]     (default 5)
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFailure.h"
#include "BenchSupport.h"
#include "FigureReport.h"
#include "app/Environment.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/ViewerPictureLoader.h"
#include "support/TempFolder.h"
#include "ui/UnitMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Millis;

constexpr int kFolderPictures = 200;
constexpr auto kBound = std::chrono::seconds(60);

Millis OpenOnce(const fs::path& folder) {
  const auto window = std::make_unique<TFormMain>();
  window->OpenLocalPaths({QString::fromStdString(folder.string())});
  const Clock::time_point shown = Clock::now();
  window->show();
  const TvxImageViewer& viewer = *Probe(*window).Viewer().Controls().ImageViewer1;
  const QString first = QString::fromStdString((folder / "photo000.jpg").string());
  if (!bench::RunLoopUntil(
          [&] { return viewer.File() == first && viewer.HasPicture() && viewer.X() == 0; }, kBound))
    throw std::runtime_error("the first picture was not shown in time");
  const Millis took = Clock::now() - shown;
  // What is on screen is the viewer's fitted decode, not the whole picture.
  if (!Probe(*window).Viewer().ViewerPictures().Fitted(first, viewer.DecodeBox()))
    throw std::runtime_error("the picture shown is not the fitted decode");
  if (Probe(*window).Viewer().Controls().HorzImageListBox1->Count() != kFolderPictures)
    throw std::runtime_error("the strip does not hold the folder");
  return took;
}

}  // namespace

int main(int argc, char** argv) try {
  const int openings = bench::CountArgument(argc, argv, 5);
  const bench::WindowBenchApplication application(argc, argv);
  const bench::OwnThumbnailCache thumbnails;
  const testsupport::TempFolder work;
  const fs::path folder = work / "holiday";
  fs::create_directory(folder);
  const fs::path sources = work / "sources";
  fs::create_directory(sources);
  bench::PutLinkedPhotos(sources, folder, kFolderPictures);
  const testsupport::TempFolder app;
  AppFolder = app.Slashed();
  // Content switched off: only the local pictures are shown.
  testsupport::WriteFileBytes(app / "korrin.xn",
                              "[WIN]\nwidth=1188\nheight=658\nstate=0\n[DDF]\nurl=\n");

  std::vector<Millis> times;
  times.reserve(static_cast<std::size_t>(openings));
  for (int n = 0; n < openings; ++n) times.push_back(OpenOnce(folder));
  const Millis median = bench::Median(times);
  std::printf("a folder of %d pictures of 4000 x 3000 given to the program, %d openings\n",
              kFolderPictures, openings);
  std::printf("  window shown to first picture fitted on screen: %8.1f ms (median)\n",
              median.count());
  bench::ReportFigure({.name = "command line, first picture",
                       .value = median.count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "<=250"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
