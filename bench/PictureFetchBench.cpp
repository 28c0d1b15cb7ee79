// A category of 300 pictures of about 200 KiB on the loopback content server,
// none cached: the time from the click on its cell to all 300 in the strip,
// through the window's own scheduler and its three fetchers, against the curl
// tool fetching the same URLs three at a time (--parallel-max 3) into files.
//
//   PictureFetchBench [RUNS]     (default 5 runs; the median and the best are printed)
//
// The scheduler pauses 100 ms before each of its two passes over a task, by
// design; the figure without those pauses is printed as well, and the one
// that carries a goal.
#include <QColor>
#include <QImage>
#include <QRandomGenerator>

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
#include "scene/TvxBitmapButton.h"
#include "scene/TvxHorzImageListBox.h"
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/ScheduleThread.h"
#include "ui/TImageDBPreview.h"
#include "ui/UnitMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Millis;

constexpr int kPictures = 300;
constexpr Millis kSchedulerPauses{200};

std::string PicturePath(int id) {
  return "pictures/p" + std::to_string(id) + ".jpg";
}

// One noisy JPEG of about 200 KiB, then a copy per picture with a few bytes
// of its own after the end of the image, so no two files are the same.
void PutPictures(testsupport::ContentServer& server) {
  QImage noise(760, 560, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xff000000u);
  const fs::path first = server.Root() / "noise.jpg";
  fs::create_directories(server.Root() / "pictures");
  if (!noise.save(QString::fromStdString(first.string()), "JPEG", 60))
    throw std::runtime_error("cannot draw the picture");
  const std::string bytes = testsupport::ReadFileBytes(first);
  for (int id = 1; id <= kPictures; ++id)
    testsupport::WriteFileBytes(server.Root() / PicturePath(id), bytes + std::to_string(id));
  std::printf("picture size: %zu KiB\n", bytes.size() / 1024);
}

// The category's rows; the first one also carries the grid cell's preview.
void WriteCatalogue(const fs::path& path, const testsupport::ContentServer& server) {
  fs::remove(path);
  fixture::CatalogueWriter writer(path.string());
  for (int id = 1; id <= kPictures; ++id)
    writer.Add({.id = id,
                .t1 = "Bench",
                .t2 = "Noise",
                .durl = id == 1 ? "http://127.0.0.1:9/cell.jpg" : "",
                .urlt = server.Url(PicturePath(id)),
                .kt = "picture " + std::to_string(id)});
  writer.Commit();
}

Millis CurlParallel(const testsupport::ContentServer& server, const fs::path& work) {
  const testsupport::TempFolder into;
  std::string config;
  // Appended piece by piece: gcc 12 at -O3 takes a concatenation here for an
  // overlapping copy.
  for (int id = 1; id <= kPictures; ++id)
    config.append("url = \"")
        .append(server.Url(PicturePath(id)))
        .append("\"\noutput = \"")
        .append(into / "p")
        .append(std::to_string(id))
        .append(".jpg\"\n");
  testsupport::WriteFileBytes(work / "curl.cfg", config);
  return bench::TimeCurl(
      {"--parallel", "--parallel-max", "3", "--config", (work / "curl.cfg").string()});
}

Millis TimeOneCategory(const testsupport::ContentServer& server) {
  const testsupport::TempFolder app;
  const testsupport::TempFolder cache;
  CacheFolder = cache.Slashed();
  WriteCatalogue(app / "bench.db", server);
  const auto window = bench::WindowWithOneBlock(app.Path(), "bench.db", 90);
  Probe(*window).SetScheduler(new ScheduleThread(window->ContentPort()));
  Probe(*window).BlockBar().OpenBlock(Probe(*window).BlockBar().BlockButtons().at(0));
  TvxBitmapButton* cell = Probe(*window).Grid()->Cells().at(0).button;

  const Clock::time_point start = Clock::now();
  Probe(*window).Grid()->CellClick(cell);
  bench::LoopWatch watch;
  if (!watch.RunUntil([&] {
        return Probe(*window).Viewer().Controls().HorzImageListBox1->Count() == kPictures;
      }))
    throw std::runtime_error("the strip did not fill in time");
  return Clock::now() - start;
}

}  // namespace

int main(int argc, char** argv) try {
  const int runs = bench::CountArgument(argc, argv, 5);
  const bench::WindowBenchApplication application(argc, argv);

  const testsupport::TempFolder work;
  testsupport::ContentServer server(work.Path() / "site");
  PutPictures(server);

  std::vector<Millis> curl;
  std::vector<Millis> strip;
  for (int run = 0; run < runs; ++run) {
    curl.push_back(CurlParallel(server, work.Path()));
    strip.push_back(TimeOneCategory(server));
  }
  const Millis curlMedian = bench::Median(curl);
  const Millis stripMedian = bench::Median(strip);
  std::printf("%d pictures, %d runs (median / best, ms)\n", kPictures, runs);
  std::printf("  curl, 3 at a time:                     %8.1f / %8.1f\n", curlMedian.count(),
              bench::Best(curl).count());
  std::printf("  cell click to all in the strip:        %8.1f / %8.1f\n", stripMedian.count(),
              bench::Best(strip).count());
  std::printf("  ratio to curl:                         %8.2f\n", stripMedian / curlMedian);
  std::printf("  ratio without the scheduler's pauses:  %8.2f\n",
              (stripMedian - kSchedulerPauses) / curlMedian);
  const std::string name = "category of " + std::to_string(kPictures);
  bench::ReportFigure({.name = name,
                       .value = stripMedian.count(),
                       .unit = "ms",
                       .anchor = curlMedian.count(),
                       .goal = "-"});
  bench::ReportFigure({.name = name + ", no pauses",
                       .value = (stripMedian - kSchedulerPauses).count(),
                       .unit = "ms",
                       .anchor = curlMedian.count(),
                       .goal = "ratio<=1.3"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
