// The time the window takes to go away while its workers are mid-transfer on
// a stalled loopback server: three picture fetchers, a preview pass
// and a catalogue download, each holding half a body the server never
// finishes. The transfers' own time-outs would hold them for a minute.
//
//   WindowCloseBench [RUNS]     (default 5 runs; the median and the worst are printed)
#include <algorithm>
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
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/MainFormProbe.h"
#include "support/TempFolder.h"
#include "sync/ScheduleThread.h"
#include "ui/TImageDBPreview.h"
#include "ui/UnitMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Millis;

constexpr int kPictures = 3;

// A file whose answer stalls mid-body; its URL.
std::string Stalled(testsupport::ContentServer& server, const std::string& path) {
  server.AddFile(path, std::string(256 * 1024, 'x'));
  server.StallMidBody(path);
  return server.Url(path);
}

// The category's rows; the first one also carries the grid cell's preview.
void WriteCatalogue(const fs::path& path, testsupport::ContentServer& server) {
  fs::remove(path);
  fixture::CatalogueWriter writer(path.string());
  for (int id = 1; id <= kPictures; ++id)
    writer.Add({.id = id,
                .t1 = "Bench",
                .t2 = "Stalled",
                .durl = id == 1 ? Stalled(server, "cells/1.jpg") : "",
                .urlt = Stalled(server, "pictures/" + std::to_string(id) + ".jpg"),
                .kt = ""});
  writer.Commit();
}

Millis TimeOneClose(testsupport::ContentServer& server) {
  const testsupport::TempFolder app;
  const testsupport::TempFolder cache;
  CacheFolder = cache.Slashed();
  WriteCatalogue(app / "bench.db", server);
  auto window = bench::WindowWithOneBlock(app.Path(), "bench.db", 90);
  Probe(*window).SetScheduler(new ScheduleThread(window->ContentPort()));
  // A second block whose catalogue download stalls.
  testsupport::WriteFileBytes(
      app / "df2.rar",
      "[BLOCK]\nnum=1\n[bk1]\ntxt=Held\ndb=held.db\ndurl=" + Stalled(server, "db/held.pak") + "\n");
  window->ContentPort().BuildBlockBar(app / "df2.rar");
  Probe(*window).BlockBar().OpenBlock(Probe(*window).BlockBar().BlockButtons().at(0));
  Probe(*window).Grid()->CellClick(Probe(*window).Grid()->Cells().at(0).button);
  if (!bench::RunLoopUntil([&] { return server.Running() == kPictures + 2; },
                           std::chrono::seconds(30)))
    throw std::runtime_error("the workers did not all reach the stalled server");

  const Clock::time_point start = Clock::now();
  window.reset();
  const Millis closing = Clock::now() - start;
  // The held answers go, so the next run starts with none.
  for (const char* path :
       {"cells/1.jpg", "db/held.pak", "pictures/1.jpg", "pictures/2.jpg", "pictures/3.jpg"})
    server.ClearFault(path);
  if (!bench::RunLoopUntil([&] { return server.Running() == 0; }, std::chrono::seconds(30)))
    throw std::runtime_error("the server kept answering");
  return closing;
}

}  // namespace

int main(int argc, char** argv) try {
  const int runs = bench::CountArgument(argc, argv, 5);
  const bench::WindowBenchApplication application(argc, argv);
  const testsupport::TempFolder work;
  testsupport::ContentServer server(work.Path() / "site");

  std::vector<Millis> closings;
  closings.reserve(static_cast<std::size_t>(runs));
  for (int run = 0; run < runs; ++run) closings.push_back(TimeOneClose(server));
  const Millis median = bench::Median(closings);
  const Millis worst = *std::max_element(closings.begin(), closings.end());
  std::printf("window close with %d fetchers, a preview pass and a catalogue download held\n",
              kPictures);
  std::printf("  %d runs (median / worst, ms): %8.1f / %8.1f\n", runs, median.count(),
              worst.count());
  bench::ReportFigure({.name = "window close, server stalled",
                       .value = median.count(),
                       .unit = "ms",
                       .anchor = std::nullopt,
                       .goal = "<=1000"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
