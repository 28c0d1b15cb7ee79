// A category of 1,000 cached pictures of 12 megapixels (4000 x 3000): from the
// click on its cell until all are in the strip, until the thumbnails in view
// and until every thumbnail has been drawn, the longest stretch the event
// loop went without serving a 1 ms timer meanwhile, and the peak resident
// memory of the whole program after the first picture has also been shown in
// the viewer. Then, for comparison, the same scaled decodes of every picture
// in a tight loop on as many threads as the strip decodes on, in a process of
// its own (left out when the pictures carry Exif thumbnails: the strip then
// decodes those instead). Last, the strip's JPEG decode of one thumbnail
// against libjpeg-turbo's djpeg at its fastest (1/8 scale, fast DCT, plain
// upsampling) on the same files, one after the other on one thread.
//
//   StripBench [PICTURES] [exif]     (default 1000; with exif the pictures
//                                     carry a 160 x 120 Exif thumbnail)
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchFailure.h"
#include "BenchSupport.h"
#include "FigureReport.h"
#include "app/Environment.h"
#include "scene/ExifJpegFiles.h"
#include "scene/FittedPictureRead.h"
#include "scene/JpegThumbnailDecode.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "support/CatalogueFixture.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "sync/ScheduleThread.h"
#include "ui/TImageDBPreview.h"
#include "ui/UnitMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Millis;

constexpr int kDistinctPictures = 4;

fs::path CachedPicture(const fs::path& cache, int id) {
  return cache / ("cached" + std::to_string(id) + ".jpg");
}

// A few distinct 12-megapixel JPEGs, each linked under many names in the cache: every name is read
// and decoded on its own.
void PutPictures(const fs::path& cache, int pictures, bool withExifThumbnails) {
  QRandomGenerator grain(11);
  for (int n = 0; n < kDistinctPictures; ++n) {
    const QImage picture = bench::GrainyPhoto(n, grain);
    const QByteArray exif =
        exifjpeg::ExifBlock(1, exifjpeg::JpegBytes(picture.scaled(160, 120, Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation)));
    const QByteArray jpeg =
        withExifThumbnails ? exifjpeg::JpegWithExif(picture, exif) : exifjpeg::JpegBytes(picture);
    if (jpeg.isEmpty() ||
        !exifjpeg::WriteFile((cache / ("big" + std::to_string(n) + ".jpg")).string(), jpeg))
      throw std::runtime_error("cannot draw the pictures");
  }
  for (int id = 1; id <= pictures; ++id)
    fs::create_hard_link(cache / ("big" + std::to_string(id % kDistinctPictures) + ".jpg"),
                         CachedPicture(cache, id));
  std::printf("picture size: %ju KiB\n", fs::file_size(cache / "big0.jpg") / 1024);
}

void WriteCatalogue(const fs::path& path, const fs::path& cache, int pictures) {
  fixture::CatalogueWriter writer(path.string());
  for (int id = 1; id <= pictures; ++id)
    writer.Add({.id = id,
                .t1 = "Bench",
                .t2 = "Big",
                .durl = id == 1 ? "http://127.0.0.1:9/cell.jpg" : "",
                .urlt = "http://127.0.0.1:9/p.jpg",
                .kt = "picture " + std::to_string(id),
                .lclt = CachedPicture(cache, id).string()});
  writer.Commit();
}

// The files the djpeg comparison decodes: enough for a steady figure.
constexpr int kComparedPictures = 60;

QByteArray FileBytes(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The strip's own decode of a thumbnail: its JPEG decode, else the image
// readers'.
QImage StripDecode(QByteArray bytes, QSize box) {
  if (QImage fast = DecodeJpegThumbnail(bytes, box, /*enlarge=*/false); !fast.isNull()) return fast;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpg");
  return ReadFitted(reader, box, /*enlarge=*/false);
}

// The child's work: the strip's scaled decodes of every picture into `box`,
// each read whole first as the strip reads them, in a tight loop on as many
// threads as the strip uses. Prints the time in ms.
int DecodeOnly(const fs::path& cache, int pictures, QSize box) {
  std::atomic<int> next{1};
  std::atomic<bool> failed{false};
  const auto decodeUntilDone = [&] {
    for (int id = next++; id <= pictures; id = next++) {
      if (StripDecode(FileBytes(CachedPicture(cache, id)), box).isNull()) failed = true;
    }
  };
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (int n = 0; n < std::max(2, QThread::idealThreadCount()); ++n)
    threads.emplace_back(decodeUntilDone);
  for (std::thread& thread : threads) thread.join();
  const Millis spent = Clock::now() - start;
  std::printf("%.1f\n", spent.count());
  return failed ? 1 : 0;
}

Millis DecodeInAChild(const fs::path& cache, int pictures, QSize box) {
  testsupport::ChildProcess child(
      "/proc/self/exe", {.arguments = {"--decode-only", cache.string(), std::to_string(pictures),
                                       std::to_string(box.width()), std::to_string(box.height())}});
  child.CloseInput();
  // A thousand pictures of 12 MP take well over a minute on a busy machine.
  const std::optional<testsupport::ChildProcess::Ended> ended =
      child.Finish(std::chrono::minutes(15));
  if (!ended) throw std::runtime_error("the decoding child did not end in time");
  double ms = 0;
  if (ended->exitCode != 0 || std::sscanf(ended->output.c_str(), "%lf", &ms) != 1)
    throw std::runtime_error("the decoding child failed: " + ended->output + ended->errors);
  return Millis(ms);
}

struct DecodeComparison {
  Millis ours{};
  Millis djpeg{};
};

// Each file decoded by the strip's decode (read and decoded in this process)
// and then by djpeg (started, reading and decoding it, writing to nowhere),
// so that both see the machine as it is at the time.
DecodeComparison CompareWithDjpeg(const fs::path& cache, int pictures, QSize box) {
  const QString djpeg = QStandardPaths::findExecutable("djpeg");
  if (djpeg.isEmpty()) throw std::runtime_error("djpeg is not installed (libjpeg-turbo-progs)");
  DecodeComparison spent;
  for (int id = 1; id <= std::min(pictures, kComparedPictures); ++id) {
    const fs::path file = CachedPicture(cache, id);
    Clock::time_point start = Clock::now();
    const QImage thumbnail = DecodeJpegThumbnail(FileBytes(file), box, /*enlarge=*/false);
    spent.ours += Clock::now() - start;
    if (thumbnail.isNull()) throw std::runtime_error("the strip's decode read nothing");
    start = Clock::now();
    testsupport::ChildProcess child(djpeg.toStdString(),
                                    {.arguments = {"-scale", "1/8", "-dct", "fast", "-nosmooth",
                                                   "-outfile", "/dev/null", file.string()}});
    child.CloseInput();
    const std::optional<testsupport::ChildProcess::Ended> ended =
        child.Finish(std::chrono::minutes(1));
    spent.djpeg += Clock::now() - start;
    if (!ended || ended->exitCode != 0) throw std::runtime_error("djpeg failed");
  }
  return spent;
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc == 6 && std::strcmp(argv[1], "--decode-only") == 0) {
    QCoreApplication application(argc, argv);
    return DecodeOnly(argv[2], std::max(1, std::atoi(argv[3])),
                      QSize(std::atoi(argv[4]), std::atoi(argv[5])));
  }
  const int pictures = bench::CountArgument(argc, argv, 1000);
  const bool withExifThumbnails = argc > 2 && std::strcmp(argv[2], "exif") == 0;
  const bench::WindowBenchApplication application(argc, argv);

  const testsupport::TempFolder cache;
  const testsupport::TempFolder app;
  CacheFolder = cache.Slashed();
  PutPictures(cache.Path(), pictures, withExifThumbnails);
  WriteCatalogue(app / "bench.db", cache.Path(), pictures);
  const auto window = bench::WindowWithOneBlock(app.Path(), "bench.db", 90);
  Probe(*window).SetScheduler(new ScheduleThread(window->ContentPort()));
  Probe(*window).BlockBar().OpenBlock(Probe(*window).BlockBar().BlockButtons().at(0));
  const long startKib = bench::StatusKib("VmRSS");

  const Clock::time_point start = Clock::now();
  Probe(*window).Grid()->CellClick(Probe(*window).Grid()->Cells().at(0).button);
  bench::LoopWatch watch;
  const TvxHorzImageListBox& strip = *Probe(*window).Viewer().Controls().HorzImageListBox1;
  // The items in view may be drawn before the last ones are in the strip.
  // Each moment is noted on a 1 ms timer as well: showing the first picture
  // runs the event loop inside its own steps (the viewer's slides and its
  // wait for the decode), where the thumbnails keep arriving and being drawn.
  std::optional<Millis> arrived;
  std::optional<Millis> inView;
  std::optional<Millis> drawnAll;
  const auto note = [&] {
    const Millis now = Clock::now() - start;
    if (!arrived && strip.Count() == pictures) arrived = now;
    if (!inView && bench::ThumbnailsInViewDrawn(strip)) inView = now;
    if (!drawnAll && bench::EveryThumbnailDrawn(strip, pictures)) drawnAll = now;
    return arrived && inView && drawnAll;
  };
  QTimer noting;
  noting.setTimerType(Qt::PreciseTimer);
  QObject::connect(&noting, &QTimer::timeout, note);
  noting.start(1);
  if (!watch.RunUntil(note)) throw std::runtime_error("the strip did not fill in time");
  noting.stop();
  const Millis drawn = *drawnAll;
  const long stripPeakKib = bench::StatusKib("VmHWM");
  Probe(*window).Viewer().Controls().HorzImageListBox1->SetItemIndex(0);
  if (Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().isNull())
    throw std::runtime_error("the viewer shows nothing");

  std::printf("%d cached pictures of 4000 x 3000%s\n", pictures,
              withExifThumbnails ? " with Exif thumbnails" : "");
  std::printf("  cell click to all in the strip:      %8.1f ms\n", arrived->count());
  std::printf("  cell click to the thumbnails in view:%8.1f ms\n", inView->count());
  std::printf("  cell click to every thumbnail drawn: %8.1f ms\n", drawn.count());
  std::printf("  longest event-loop stretch:          %8.1f ms\n", watch.LongestGap().count());
  std::printf("  peak memory with the strip filled:   %8ld MiB (%ld MiB before the click)\n",
              stripPeakKib / 1024, startKib / 1024);
  const long peakMib = bench::StatusKib("VmHWM") / 1024;
  std::printf("  peak memory with a picture shown:    %8ld MiB\n", peakMib);
  if (withExifThumbnails) {
    bench::ReportFigure({.name = "strip all, Exif thumbnails",
                         .value = drawn.count(),
                         .unit = "ms",
                         .anchor = std::nullopt,
                         .goal = "<=3000"});
    return 0;
  }
  const Millis tightLoop = DecodeInAChild(cache.Path(), pictures, strip.ItemThumbnail(0).size());
  std::printf("  tight loop of the scaled decodes:    %8.1f ms\n", tightLoop.count());
  const DecodeComparison thumbnailDecode =
      CompareWithDjpeg(cache.Path(), pictures, strip.ItemThumbnail(0).size());
  std::printf("  %d thumbnails, the strip's decode:   %8.1f ms (djpeg %.1f ms)\n",
              std::min(pictures, kComparedPictures), thumbnailDecode.ours.count(),
              thumbnailDecode.djpeg.count());
  bench::ReportFigure({.name = "strip in view",
                       .value = inView->count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "<=300"});
  bench::ReportFigure({.name = "strip all",
                       .value = drawn.count(),
                       .unit = "ms",
                       .anchor = tightLoop.count(),
                       .goal = "ratio<=1.2"});
  bench::ReportFigure({.name = "strip thumbnail decode",
                       .value = thumbnailDecode.ours.count(),
                       .unit = "ms",
                       .anchor = thumbnailDecode.djpeg.count(),
                       .goal = "ratio<=1.1"});
  bench::ReportFigure({.name = "strip peak memory",
                       .value = static_cast<double>(peakMib),
                       .unit = "MiB",
                       .anchor = std::nullopt,
                       .goal = "-"});
  bench::ReportFigure({.name = "strip longest block",
                       .value = watch.LongestGap().count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "<=50"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
