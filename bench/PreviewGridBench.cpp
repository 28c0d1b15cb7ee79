// Opening a block of 5,000 category cells whose preview images are all in the
// cache: the time from OpenBlock to every cell in view showing its picture,
// the time from OpenBlock through scrolling the grid a screen at a time until
// every cell has shown its picture once, the peak memory, and the longest
// stretch the event loop went without serving a 1 ms timer meanwhile; set
// against decoding the same files at the cell's size in a tight loop in a
// process of its own.
//
//   PreviewGridBench [RUNS]     (default 3 runs; the median and the best are printed)
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFailure.h"
#include "BenchSupport.h"
#include "FigureReport.h"
#include "app/Environment.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "support/CatalogueFixture.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "sync/PreviewPassPool.h"
#include "ui/TImageDBPreview.h"
#include "ui/UnitMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::LoopWatch;
using bench::Millis;
using bench::StatusKib;

constexpr int kCells = 5000;
constexpr int kBitmapSize = 90;

std::string PreviewUrl(int id) {
  return "http://127.0.0.1:9/previews/p" + std::to_string(id) + ".jpg";
}

// 5,000 previews of 240 x 180, each a little different, cached under the
// names block 0's worker looks for.
void DrawPreviews(const fs::path& cache) {
  for (int id = 1; id <= kCells; ++id) {
    QImage picture(240, 180, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(id % 360, 160, 200));
    for (int y = 0; y < picture.height(); y += 6)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x, y, id % 256));
    const std::string name = PreviewImageFileName(0, id, PreviewUrl(id));
    if (!picture.save(QString::fromStdString((cache / name).string()), "JPEG", 85))
      throw std::runtime_error("cannot draw " + name);
  }
}

void WriteCatalogue(const fs::path& path) {
  fixture::CatalogueWriter writer(path.string());
  for (int id = 1; id <= kCells; ++id)
    writer.Add({.id = id, .t1 = "Bench", .t2 = "c" + std::to_string(id), .durl = PreviewUrl(id)});
  writer.Commit();
}

// The child's work: every file of the folder decoded at the cell's size, as
// the grid decodes it. Prints the time in ms and the peak memory in KiB.
int DecodeOnly(const fs::path& folder) {
  const long before = StatusKib("VmRSS");
  const Clock::time_point start = Clock::now();
  int decoded = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    QImageReader reader(QFile::decodeName(QByteArray::fromStdString(entry.path().string())));
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid())
      reader.setScaledSize(full.scaled(QSize(kBitmapSize, kBitmapSize), Qt::KeepAspectRatio));
    if (!reader.read().isNull()) ++decoded;
  }
  const Millis spent = Clock::now() - start;
  std::printf("%.1f %ld %ld %d\n", spent.count(), StatusKib("VmHWM"), before, decoded);
  return decoded == kCells ? 0 : 1;
}

struct Baseline {
  Millis time;
  long peakKib;
  long startKib;
};

Baseline DecodeInAChild(const fs::path& cache) {
  const testsupport::ChildProcess::Ended child =
      testsupport::RunProgram("/proc/self/exe", {.arguments = {"--decode-only", cache.string()}});
  double ms = 0;
  long peak = 0;
  long start = 0;
  int decoded = 0;
  if (child.exitCode != 0 ||
      std::sscanf(child.output.c_str(), "%lf %ld %ld %d", &ms, &peak, &start, &decoded) != 4)
    throw std::runtime_error("the decoding child failed: " + child.output + child.errors);
  return {Millis(ms), peak, start};
}

struct OpenTimes {
  Millis openCall;         // OpenBlock itself: the grid of 5,000 cells built
  Millis inViewShown;      // OpenBlock to every cell in view with its picture
  Millis scrolledThrough;  // OpenBlock to every cell having shown its picture once
  Millis longestGap;       // the event loop's longest stretch after OpenBlock returned
  long peakKib;
  long startKib;
};

// The cells [first, end) that show in the box as it is scrolled now. The
// cells go row by row, so the first below the view's top and the first
// below its bottom are found by halving.
struct CellSpan {
  std::size_t first = 0;
  std::size_t end = 0;
};

CellSpan CellsInView(const TImageDBPreview& grid, const TvxFramedScrollBox& box) {
  const auto cells =
      grid.Cells().begin() + std::min<std::ptrdiff_t>(kCells, std::ssize(grid.Cells()));
  const auto inBox = [&box](const TPreviewCell& cell) {
    return cell.button->mapRectToItem(&box, cell.button->boundingRect());
  };
  const auto first = std::partition_point(
      grid.Cells().begin(), cells, [&](const TPreviewCell& c) { return inBox(c).bottom() <= 0; });
  const auto end = std::partition_point(
      first, cells, [&](const TPreviewCell& c) { return inBox(c).top() < box.Height(); });
  return {static_cast<std::size_t>(first - grid.Cells().begin()),
          static_cast<std::size_t>(end - grid.Cells().begin())};
}

bool EveryCellShown(const TImageDBPreview& grid, CellSpan span) {
  if (span.first >= span.end) return false;
  return std::all_of(grid.Cells().begin() + static_cast<std::ptrdiff_t>(span.first),
                     grid.Cells().begin() + static_cast<std::ptrdiff_t>(span.end),
                     [](const TPreviewCell& cell) { return !cell.button->Bitmap().isNull(); });
}

OpenTimes TimeOneOpening(const fs::path& app) {
  const auto window = bench::WindowWithOneBlock(app, "bench.db", kBitmapSize);
  LoopWatch settle;
  // The worker's first pass, before any grid is open, offers to nobody.
  if (!settle.RunUntil([&] {
        const PreviewPassPool* previews = Probe(*window).BlockBar().PreviewPasses();
        return previews != nullptr && previews->WaitingForPass(0);
      }))
    throw std::runtime_error("the first pass did not end");

  const long startKib = StatusKib("VmRSS");
  const Clock::time_point start = Clock::now();
  Probe(*window).BlockBar().OpenBlock(Probe(*window).BlockBar().BlockButtons().at(0));
  const Clock::time_point opened = Clock::now();
  const TImageDBPreview& grid = *Probe(*window).Grid();
  TvxFramedScrollBox& box = *Probe(*window).Design().PreviewScrollBox;
  if (grid.Cells().size() < kCells) throw std::runtime_error("the grid has too few cells");

  LoopWatch watch;
  std::vector<bool> seen(kCells, false);
  std::size_t seenCount = 0;
  // Waits for the screen in view to fill, then notes its cells as seen.
  const auto showScreen = [&] {
    const CellSpan span = CellsInView(grid, box);
    if (!watch.RunUntil([&] { return EveryCellShown(grid, span); }))
      throw std::runtime_error("the cells in view did not fill in time");
    for (std::size_t cell = span.first; cell < span.end; ++cell) {
      if (!seen[cell]) ++seenCount;
      seen[cell] = true;
    }
  };
  showScreen();
  const Clock::time_point inView = Clock::now();
  while (seenCount < kCells) {
    const double top = box.ScrollPosition().y();
    box.ScrollTo({0, top + box.ViewSize().height()});
    if (box.ScrollPosition().y() <= top)
      throw std::runtime_error("the grid ended before its cells");
    showScreen();
  }
  const Clock::time_point scrolled = Clock::now();
  return {opened - start,     inView - start,     scrolled - start,
          watch.LongestGap(), StatusKib("VmHWM"), startKib};
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc == 3 && std::string(argv[1]) == "--decode-only") {
    QCoreApplication application(argc, argv);
    return DecodeOnly(argv[2]);
  }
  const int runs = bench::CountArgument(argc, argv, 3);
  const bench::WindowBenchApplication application(argc, argv);

  const testsupport::TempFolder cache;
  CacheFolder = cache.Slashed();
  DrawPreviews(cache.Path());
  const testsupport::TempFolder app;
  WriteCatalogue(app / "bench.db");

  std::vector<Baseline> baselines;
  std::vector<OpenTimes> openings;
  for (int run = 0; run < runs; ++run) {
    baselines.push_back(DecodeInAChild(cache.Path()));
    openings.push_back(TimeOneOpening(app.Path()));
  }
  const Baseline decode = bench::Median(baselines, [](const Baseline& b) { return b.time; });
  const OpenTimes open =
      bench::Median(openings, [](const OpenTimes& o) { return o.scrolledThrough; });
  const Millis inView =
      bench::Median(openings, [](const OpenTimes& o) { return o.inViewShown; }).inViewShown;
  const Millis worstGap = std::max_element(openings.begin(), openings.end(),
                                           [](const OpenTimes& a, const OpenTimes& b) {
                                             return a.longestGap < b.longestGap;
                                           })
                              ->longestGap;
  const long peakKib =
      std::max_element(openings.begin(), openings.end(),
                       [](const OpenTimes& a, const OpenTimes& b) { return a.peakKib < b.peakKib; })
          ->peakKib;

  std::printf("%d cached previews shown at %d px, %d runs (medians)\n", kCells, kBitmapSize, runs);
  std::printf(
      "  decoding them in a tight loop:          %8.1f ms, peak %ld MiB (%ld MiB at start)\n",
      decode.time.count(), decode.peakKib / 1024, decode.startKib / 1024);
  std::printf("  OpenBlock to every cell in view showing: %8.1f ms\n", inView.count());
  std::printf("    of which OpenBlock (grid built):       %8.1f ms\n", open.openCall.count());
  std::printf("  OpenBlock to all shown, scrolled through:%8.1f ms\n",
              open.scrolledThrough.count());
  std::printf("  ratio to the tight loop:                 %8.2f\n",
              open.scrolledThrough / decode.time);
  std::printf("  longest event-loop stretch (worst run):  %8.1f ms\n", worstGap.count());
  std::printf("  window process: peak %ld MiB (worst run; %ld MiB before the opening)\n",
              peakKib / 1024, open.startKib / 1024);

  // Opening is done once the cells in view show: the others hold no picture
  // until they come near the view. Scrolling through every cell waits for
  // each screen in turn, so it gets more room against the same loop.
  bench::ReportFigure(
      {"grid open, cells in view", inView.count(), "ms", decode.time.count(), "ratio<=1.3"});
  bench::ReportFigure({"grid scrolled through", open.scrolledThrough.count(), "ms",
                       decode.time.count(), "ratio<=1.5"});
  bench::ReportFigure(
      {"grid peak memory", static_cast<double>(peakKib) / 1024, "MiB", std::nullopt, "<=90"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
