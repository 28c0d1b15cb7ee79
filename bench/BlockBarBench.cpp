// The block bar's whole start against a published site of 20 blocks served on
// 127.0.0.1: from the window's start-up (the directory download starting) to
// the first bar built, the first bar painted, every block ready and every
// button picture loaded, set against the bare transfers of the same 41 files
// by the curl command-line tool in one process. Each run starts the window
// twice: into a fresh application and cache folder, then again into the same
// folders with the site unchanged, where every file is revalidated. A start
// ends once every block's previews have made their first pass; the body
// bytes the server sent during it are counted.
//
//   BlockBarBench [RUNS]     (default 7 runs; the median and the best are printed)
//
// The curl figure includes starting the curl process; the window fetches the
// catalogues side by side, curl one file after another.
#include <QEvent>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFailure.h"
#include "BenchSupport.h"
#include "DirectoryStart.h"
#include "FigureReport.h"
#include "app/Environment.h"
#include "platform/CodePage.h"
#include "scene/TdxScene.h"
#include "support/ChildProcess.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/PreviewPassPool.h"
#include "ui/UnitMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Best;
using bench::Clock;
using bench::Median;
using bench::Millis;

constexpr int kBlocks = 20;
constexpr auto kBound = std::chrono::seconds(60);

// 20 blocks of two categories with one small picture each.
void DrawSource(const fs::path& source) {
  for (int block = 1; block <= kBlocks; ++block) {
    for (int category = 1; category <= 2; ++category) {
      const fs::path folder = source / ("block" + std::to_string(100 + block)) /
                              ("category" + std::to_string(category));
      fs::create_directories(folder);
      QImage picture(48, 32, QImage::Format_RGB32);
      picture.fill(QColor::fromHsv((block * 17 + category * 90) % 360, 200, 220));
      if (!picture.save(QString::fromStdString((folder / "picture.png").string())))
        throw std::runtime_error("cannot draw " + folder.string());
    }
  }
}

void Publish(const fs::path& source, const testsupport::ContentServer& server) {
  const testsupport::ChildProcess::Ended published = testsupport::RunProgram(
      TESSIVAR_PUBLISH,
      {.arguments = {"--source", source.string(), "--out", server.Root().string(), "--base-url",
                     server.Url(""), "--codepage", platform::CodePage::Ansi().Name()}});
  if (published.exitCode != 0) throw std::runtime_error("publishing failed: " + published.errors);
}

// The files one start fetches: the directory file, every catalogue and every
// button picture.
std::vector<std::string> StartUrls(const testsupport::ContentServer& server) {
  std::vector<std::string> urls{server.Url("ddf.txt")};
  for (int n = 1; n <= kBlocks; ++n) {
    urls.push_back(server.Url("blocks/b" + std::to_string(n) + ".db"));
    urls.push_back(server.Url("blocks/b" + std::to_string(n) + ".jpg"));
  }
  return urls;
}

Millis CurlTransfers(const std::vector<std::string>& urls, const fs::path& config) {
  std::string text;
  for (const std::string& url : urls) text += "url = \"" + url + "\"\noutput = \"/dev/null\"\n";
  testsupport::WriteFileBytes(config, text);
  return bench::TimeCurl({"--config", config.string()});
}

// Notes the first paint of the scene once the bar has buttons.
class BarPaintWatch : public QObject {
 public:
  explicit BarPaintWatch(TFormMain& window) : window_(window) {
    window_.Design().dxSceneMain->viewport()->installEventFilter(this);
  }
  std::optional<Clock::time_point> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted && !window_.BlockBar().BlockButtons().empty())
      painted = Clock::now();
    return QObject::eventFilter(watched, event);
  }

 private:
  const TFormMainProbe window_;
};

struct StartTimes {
  Millis barBuilt;
  Millis barPainted;
  Millis allReady;
  Millis allPictures;
  double bodyKib = 0;
};

bool AllReady(TFormMain& window) {
  return Probe(window).BlockBar().BlockRecords().size() == kBlocks &&
         Probe(window).BlockBar().AllBlocksReady();
}

// Every block's previews have made their first pass: the last transfers of a start.
bool PreviewsPassed(TFormMain& window) {
  const PreviewPassPool* previews = Probe(window).BlockBar().PreviewPasses();
  if (previews == nullptr) return false;
  for (int block = 0; block < kBlocks; ++block)
    if (!previews->WaitingForPass(block) && !previews->Ended(block)) return false;
  return true;
}

bool RunUntil(const std::function<bool()>& done) {
  return bench::RunLoopUntil(done, kBound);
}

// One start of the window over what the folders hold.
StartTimes TimeOneStart(const testsupport::ContentServer& server,
                        const testsupport::TempFolder& app, const testsupport::TempFolder& cache) {
  AppFolder = app.Slashed();
  CacheFolder = cache.Slashed();
  const std::uint64_t bytesBefore = server.BodyBytesSent();

  auto window = std::make_unique<TFormMain>();
  const bench::TimedDirectoryDownload directory(*window);
  const BarPaintWatch paints(*window);
  std::optional<Clock::time_point> built;
  std::optional<Clock::time_point> ready;
  window->show();
  const bool ended = RunUntil([&] {
    if (!built && !Probe(*window).BlockBar().BlockButtons().empty()) built = Clock::now();
    if (!ready && AllReady(*window)) ready = Clock::now();
    return ready && paints.painted;
  });
  // The directory worker ends once every button has its picture; no worker
  // may outlive the window.
  RunUntil([&] { return !directory.Running(); });
  const Clock::time_point pictures = Clock::now();
  const bool settled = RunUntil([&] {
    return Probe(*window).BlockBar().RunningCatalogueDownloads() == 0 && PreviewsPassed(*window);
  });
  const std::optional<Clock::time_point>& started = directory.Started();
  if (!ended || !settled || !started || !built)
    throw std::runtime_error("the start did not end in time");
  return {*built - *started, *paints.painted - *started, *ready - *started, pictures - *started,
          static_cast<double>(server.BodyBytesSent() - bytesBefore) / 1024};
}

// A figure shown without an anchor or a goal.
void ReportShown(const char* name, double value, const char* unit) {
  bench::ReportFigure(
      {.name = name, .value = value, .unit = unit, .anchor = std::nullopt, .goal = "-"});
}

double Median(const std::vector<double>& values) {
  return bench::Median(values, [](double value) { return value; });
}

}  // namespace

int main(int argc, char** argv) try {
  const int runs = bench::CountArgument(argc, argv, 7);
  const bench::WindowBenchApplication application(argc, argv);

  const testsupport::TempFolder work;
  DrawSource(work.Path() / "source");
  const testsupport::ContentServer server(work.Path() / "site");
  Publish(work.Path() / "source", server);
  const std::vector<std::string> urls = StartUrls(server);

  std::vector<Millis> curl;
  std::vector<Millis> built;
  std::vector<Millis> painted;
  std::vector<Millis> ready;
  std::vector<Millis> pictures;
  std::vector<Millis> secondReady;
  std::vector<double> firstKib;
  std::vector<double> secondKib;
  for (int run = 0; run < runs; ++run) {
    curl.push_back(CurlTransfers(urls, work / "curl.cfg"));
    const testsupport::TempFolder app;
    const testsupport::TempFolder cache;
    bench::WriteStartSettings(app.Path(), server.Url("ddf.txt"));
    const StartTimes first = TimeOneStart(server, app, cache);
    const StartTimes second = TimeOneStart(server, app, cache);
    built.push_back(first.barBuilt);
    painted.push_back(first.barPainted);
    ready.push_back(first.allReady);
    pictures.push_back(first.allPictures);
    firstKib.push_back(first.bodyKib);
    secondReady.push_back(second.allReady);
    secondKib.push_back(second.bodyKib);
  }

  std::printf("%d blocks, %zu files, %d runs (median / best, ms)\n", kBlocks, urls.size(), runs);
  std::printf("  curl, the same files in one process: %8.1f / %8.1f\n", Median(curl).count(),
              Best(curl).count());
  std::printf("  start-up to the bar built:           %8.1f / %8.1f\n", Median(built).count(),
              Best(built).count());
  std::printf("  start-up to the bar painted:         %8.1f / %8.1f\n", Median(painted).count(),
              Best(painted).count());
  std::printf("  start-up to every block ready:       %8.1f / %8.1f\n", Median(ready).count(),
              Best(ready).count());
  std::printf("  start-up to every button picture:    %8.1f / %8.1f\n", Median(pictures).count(),
              Best(pictures).count());
  std::printf("  every block ready / curl (medians):  %8.2f\n", Median(ready) / Median(curl));
  std::printf("  second start to every block ready:   %8.1f / %8.1f\n", Median(secondReady).count(),
              Best(secondReady).count());
  std::printf("  bodies sent, first / second start:   %8.1f / %8.1f KiB (medians)\n",
              Median(firstKib), Median(secondKib));

  ReportShown("bar built", Median(built).count(), "ms");
  ReportShown("bar painted", Median(painted).count(), "ms");
  bench::ReportFigure({.name = "every block ready",
                       .value = Median(ready).count(),
                       .unit = "ms",
                       .anchor = Median(curl).count(),
                       .goal = "ratio<=1.0"});
  ReportShown("every button picture", Median(pictures).count(), "ms");
  ReportShown("first start bytes", Median(firstKib), "KiB");
  bench::ReportFigure({.name = "second start bytes",
                       .value = Median(secondKib),
                       .unit = "KiB",
                       .anchor = Median(firstKib),
                       .goal = "ratio<=0.05"});
  bench::ReportFigure({.name = "second start ready",
                       .value = Median(secondReady).count(),
                       .unit = "ms",
                       .anchor = Median(ready).count(),
                       .goal = "ratio<=1"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
