// A category of 1,000 cached pictures of 12 megapixels (4000 x 3000): from the
// click on its cell until all are in the strip, until the thumbnails in view
// and until every thumbnail has been drawn, the longest stretch the event
// loop went without serving a 1 ms timer meanwhile, and the peak resident
// memory of the whole program after the first picture has also been shown in
// the viewer. Then, for comparison, the same scaled decodes of every picture
// in a tight loop on as many threads as the strip decodes on (left out when
// the pictures carry Exif thumbnails: the strip then decodes those instead).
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
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "app/Environment.h"
#include "scene/ExifJpegFiles.h"
#include "scene/FittedPictureRead.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "support/TempFolder.h"
#include "sync/ScheduleThread.h"
#include "ui/TImageDBPreview.h"
#include "ui/UnitMain.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Millis;

constexpr int kDistinctPictures = 4;

// A few distinct 12-megapixel JPEGs with grain enough to weigh what a photo
// weighs, each linked under many names in the cache: every name is read and
// decoded on its own.
void PutPictures(const fs::path& cache, int pictures, bool withExifThumbnails) {
  QRandomGenerator grain(11);
  for (int n = 0; n < kDistinctPictures; ++n) {
    QImage picture(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x)
        line[x] =
            qRgb((x / 16 + n * 60) % 200 + grain.bounded(56), (y / 12) % 200 + grain.bounded(56),
                 ((x ^ y) / 8 + n * 40) % 200 + grain.bounded(56));
    }
    QPainter painter(&picture);
    painter.setBrush(QColor::fromHsv(n * 80, 200, 230));
    painter.drawEllipse(400 + n * 500, 500, 1500, 1500);
    painter.end();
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
                         cache / ("cached" + std::to_string(id) + ".jpg"));
  std::printf("picture size: %ju KiB\n", fs::file_size(cache / "big0.jpg") / 1024);
}

void WriteCatalogue(const fs::path& path, const fs::path& cache, int pictures) {
  std::string sql =
      "begin; create table pic_new (ID integer, T1 text, T2 text, T3 text, durl text, URLT text, "
      "KT text, LCLT text);";
  for (int id = 1; id <= pictures; ++id)
    sql += "insert into pic_new (ID, T1, T2, durl, URLT, KT, LCLT) values (" + std::to_string(id) +
           ", 'Bench', 'Big', " + (id == 1 ? "'http://127.0.0.1:9/cell.jpg'" : "''") +
           ", 'http://127.0.0.1:9/p.jpg', 'picture " + std::to_string(id) + "', '" +
           (cache / ("cached" + std::to_string(id) + ".jpg")).string() + "');";
  bench::RunSql(path.string(), sql + "commit;");
}

bool EveryThumbnailDrawn(const TvxHorzImageListBox& strip, int pictures) {
  if (strip.Count() != pictures) return false;
  for (int item = 0; item < pictures; ++item)
    if (strip.ItemThumbnail(item).isNull()) return false;
  return true;
}

bool ThumbnailsInViewDrawn(const TvxHorzImageListBox& strip) {
  const double middle = strip.Height() / 2;
  const int first = strip.ItemAt({0, middle});
  const int last = std::max(first, strip.ItemAt({strip.Width() - 1, middle}));
  if (first < 0) return false;
  for (int item = first; item <= last; ++item)
    if (strip.ItemThumbnail(item).isNull()) return false;
  return true;
}

// The strip's scaled decodes of every picture, each read whole first as the
// strip reads them, in a tight loop on as many threads as the strip uses.
Millis TightLoopOfScaledDecodes(const TvxHorzImageListBox& strip) {
  const QSize box = strip.ItemThumbnail(0).size();
  std::atomic<int> next{0};
  const auto decodeUntilDone = [&] {
    for (int item = next++; item < strip.Count(); item = next++) {
      QFile file(strip.ItemFileName(item));
      if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("a picture went missing");
      QByteArray bytes = file.readAll();
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer, "jpg");
      if (ReadFitted(reader, box, /*enlarge=*/false).isNull())
        throw std::runtime_error("a picture did not decode");
    }
  };
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (int n = 0; n < std::max(2, QThread::idealThreadCount()); ++n)
    threads.emplace_back(decodeUntilDone);
  for (std::thread& thread : threads) thread.join();
  return Clock::now() - start;
}

}  // namespace

int main(int argc, char** argv) {
  const int pictures = bench::CountArgument(argc, argv, 1000);
  const bool withExifThumbnails = argc > 2 && std::strcmp(argv[2], "exif") == 0;
  const bench::WindowBenchApplication application(argc, argv);

  const testsupport::TempFolder cache;
  const testsupport::TempFolder app;
  CacheFolder = cache.Slashed();
  PutPictures(cache.Path(), pictures, withExifThumbnails);
  WriteCatalogue(app / "bench.db", cache.Path(), pictures);
  const auto window = bench::WindowWithOneBlock(app.Path(), "bench.db", 90);
  window->FScheduler.reset(new ScheduleThread(*window));
  window->OpenBlock(window->FBlockButtons.at(0));
  const long startKib = bench::StatusKib("VmRSS");

  const Clock::time_point start = Clock::now();
  window->FPreview->CellClick(window->FPreview->FButtons.at(0).Button);
  bench::LoopWatch watch;
  const TvxHorzImageListBox& strip = *window->HorzImageListBox1;
  // The items in view may be drawn before the last ones are in the strip.
  std::optional<Millis> arrived;
  std::optional<Millis> inView;
  if (!watch.RunUntil([&] {
        if (!arrived && strip.Count() == pictures) arrived = Clock::now() - start;
        if (!inView && ThumbnailsInViewDrawn(strip)) inView = Clock::now() - start;
        return arrived && inView;
      }))
    throw std::runtime_error("the strip did not fill in time");
  if (!watch.RunUntil([&] { return EveryThumbnailDrawn(strip, pictures); }))
    throw std::runtime_error("the thumbnails were not drawn in time");
  const Millis drawn = Clock::now() - start;
  const long stripPeakKib = bench::StatusKib("VmHWM");
  window->HorzImageListBox1->SetItemIndex(0);
  if (window->ImageViewer1->Bitmap().isNull()) throw std::runtime_error("the viewer shows nothing");

  std::printf("%d cached pictures of 4000 x 3000%s\n", pictures,
              withExifThumbnails ? " with Exif thumbnails" : "");
  std::printf("  cell click to all in the strip:      %8.1f ms\n", arrived->count());
  std::printf("  cell click to the thumbnails in view:%8.1f ms\n", inView->count());
  std::printf("  cell click to every thumbnail drawn: %8.1f ms\n", drawn.count());
  std::printf("  longest event-loop stretch:          %8.1f ms\n", watch.LongestGap().count());
  std::printf("  peak memory with the strip filled:   %8ld MiB (%ld MiB before the click)\n",
              stripPeakKib / 1024, startKib / 1024);
  std::printf("  peak memory with a picture shown:    %8ld MiB\n",
              bench::StatusKib("VmHWM") / 1024);
  if (!withExifThumbnails)
    std::printf("  tight loop of the scaled decodes:    %8.1f ms\n",
                TightLoopOfScaledDecodes(strip).count());
  return 0;
}
