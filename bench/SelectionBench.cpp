// Choosing a picture of a strip of cached 12-megapixel pictures (4000 x 3000)
// in the viewer: the main thread's processor time, from the choice until the
// picture is on screen, for a picture decoded ahead (a neighbour of the one
// shown) and for a cold one, and the longest stretch the event loop went
// without serving a 1 ms timer during the cold choice. Each is the median of
// several choices.
//
//   SelectionBench [CHOICES]     (default 7 of each kind)
#include <QAbstractEventDispatcher>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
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
#include "soak/MainThreadTime.h"
#include "support/TempFolder.h"
#include "ui/UnitMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Clock;

constexpr int kStripPictures = 10;
constexpr int kDistinctPictures = 3;
// A cold choice lands this far from the picture shown: outside what is
// decoded ahead.
constexpr int kColdJump = 4;
constexpr auto kBound = std::chrono::seconds(60);

// A few distinct grainy JPEGs, each linked under several names: every name
// is read and decoded on its own.
std::vector<std::string> PutPictures(const fs::path& cache) {
  QRandomGenerator grain(7);
  for (int n = 0; n < kDistinctPictures; ++n) {
    const QImage picture = bench::GrainyPhoto(n, grain);
    if (!picture.save(
            QString::fromStdString((cache / ("big" + std::to_string(n) + ".jpg")).string()), "JPEG",
            90))
      throw std::runtime_error("cannot write the pictures");
  }
  std::vector<std::string> paths;
  for (int n = 0; n < kStripPictures; ++n) {
    const fs::path path = cache / ("cached" + std::to_string(n) + ".jpg");
    fs::create_hard_link(cache / ("big" + std::to_string(n % kDistinctPictures) + ".jpg"), path);
    paths.push_back(path.string());
  }
  std::printf("picture size: %ju KiB\n", fs::file_size(cache / "big0.jpg") / 1024);
  return paths;
}

struct Choice {
  Millis cpu{0};
  Millis wall{0};
  Millis longestBlock{0};
};

class SelectionRun {
 public:
  explicit SelectionRun(TFormMain& window)
      : window_(window), strip_(*Probe(window).Viewer().Controls().HorzImageListBox1) {}

  // Chooses picture `index` from inside the event loop and lets the loop
  // draw it once.
  Choice Choose(int index) {
    Choice choice;
    bool done = false;
    QTimer::singleShot(0, [&] {
      const Millis cpuBefore = ThreadCpuTime();
      const Clock::time_point wallBefore = Clock::now();
      strip_.SetItemIndex(index);
      QCoreApplication::processEvents();
      choice.cpu = ThreadCpuTime() - cpuBefore;
      choice.wall = Clock::now() - wallBefore;
      done = true;
    });
    bench::LoopWatch watch;
    if (!watch.RunUntil([&] { return done; }, kBound))
      throw std::runtime_error("the choice did not end in time");
    choice.longestBlock = watch.LongestGap();
    if (strip_.ItemIndex() != index || Probe(window_).Viewer().Controls().ImageViewer1->X() != 0)
      throw std::runtime_error("the picture chosen is not shown");
    return choice;
  }

  // Waits until the neighbours of the picture shown are decoded ahead.
  void WaitForNeighbours() {
    const int shown = strip_.ItemIndex();
    const QSize box = Probe(window_).Viewer().Controls().ImageViewer1->DecodeBox();
    if (!bench::RunLoopUntil(
            [&] {
              for (const int index : {shown - 1, shown + 1}) {
                const QString file = strip_.ItemFileName(index);
                if (!file.isEmpty() && !Probe(window_).Viewer().ViewerPictures().Fitted(file, box))
                  return false;
              }
              return true;
            },
            kBound))
      throw std::runtime_error("the neighbours were not decoded in time");
  }

 private:
  TFormMain& window_;
  TvxHorzImageListBox& strip_;
};

Millis MedianOf(const std::vector<Choice>& choices, Millis Choice::*figure) {
  std::vector<Millis> values;
  values.reserve(choices.size());
  for (const Choice& choice : choices) values.push_back(choice.*figure);
  return bench::Median(values);
}

}  // namespace

int main(int argc, char** argv) try {
  const int choices = bench::CountArgument(argc, argv, 7);
  const bench::WindowBenchApplication application(argc, argv);
  const testsupport::TempFolder cache;
  const testsupport::TempFolder app;
  const std::vector<std::string> pictures = PutPictures(cache.Path());

  AppFolder = app.Slashed();
  // Content switched off: nothing is fetched, the strip is filled here.
  testsupport::WriteFileBytes(app / "korrin.xn",
                              "[WIN]\nwidth=1188\nheight=658\nstate=0\n[DDF]\nurl=\n");
  const auto window = std::make_unique<TFormMain>();
  window->show();
  // The start-up runs at the first idle moments, before the viewer is shown.
  int idles = 0;
  const auto idle = QObject::connect(QAbstractEventDispatcher::instance(),
                                     &QAbstractEventDispatcher::aboutToBlock, [&] { ++idles; });
  if (!bench::RunLoopUntil([&] { return idles >= 2; }, kBound))
    throw std::runtime_error("the window did not start in time");
  QObject::disconnect(idle);
  Probe(*window).ShowViewer();
  Probe(*window).Viewer().ArrangeViewer();
  for (std::size_t row = 0; row < pictures.size(); ++row)
    window->ContentPort().AddStripPicture("", pictures[row], static_cast<std::int32_t>(row));
  const TvxHorzImageListBox& strip = *Probe(*window).Viewer().Controls().HorzImageListBox1;
  // The strip's own decodes are over before anything is measured.
  if (!bench::RunLoopUntil(
          [&] {
            for (int index = 0; index < strip.Count(); ++index)
              if (strip.ItemThumbnail(index).isNull()) return false;
            return true;
          },
          kBound))
    throw std::runtime_error("the thumbnails were not drawn in time");

  SelectionRun run(*window);
  run.Choose(0);
  run.WaitForNeighbours();
  std::vector<Choice> ahead;
  std::vector<Choice> cold;
  int shown = 0;
  for (int n = 0; n < choices; ++n) {
    shown = (shown + kColdJump) % kStripPictures;
    cold.push_back(run.Choose(shown));
    run.WaitForNeighbours();
    shown = shown + 1 < kStripPictures ? shown + 1 : shown - 1;
    ahead.push_back(run.Choose(shown));
    run.WaitForNeighbours();
  }

  const Millis aheadCpu = MedianOf(ahead, &Choice::cpu);
  const Millis coldBlock = MedianOf(cold, &Choice::longestBlock);
  std::printf("%d cached pictures of 4000 x 3000 in the strip, %d choices of each kind (median)\n",
              kStripPictures, choices);
  std::printf("  decoded ahead: main thread %8.1f ms, on the clock %8.1f ms\n", aheadCpu.count(),
              MedianOf(ahead, &Choice::wall).count());
  std::printf("  cold:          main thread %8.1f ms, on the clock %8.1f ms\n",
              MedianOf(cold, &Choice::cpu).count(), MedianOf(cold, &Choice::wall).count());
  std::printf("  cold, longest event-loop stretch:   %8.1f ms\n", coldBlock.count());
  bench::ReportFigure({.name = "select ahead",
                       .value = aheadCpu.count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "<=16"});
  bench::ReportFigure({.name = "select cold, longest block",
                       .value = coldBlock.count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "<=50"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
