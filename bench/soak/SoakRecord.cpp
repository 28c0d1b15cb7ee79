#include "SoakRecord.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "BenchSupport.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

// The threads of Qt's pools (the strip's decodes, Qt's own image scaling)
// start with work and end after half a minute without, up to each pool's
// size: they are left out of the check. The others are the window's workers,
// all running after the first minute; one more at the end may be a moment's.
constexpr int kThreadSlack = 1;
// Qt names its pools' threads so.
constexpr std::string_view kPooledThreadName = "Thread (pooled)\n";
// The resident memory a healthy run may still gain after its first minute.
// By then the window's caches (decoded previews and thumbnails of the open
// grid and strip, SQLite's page cache, the allocator's free lists) are full:
// measured, the end stood 0.3 to 0.5 MiB above the one-minute figure after
// 180 s and 0.7 MiB after 1800 s (3,000 selections). 16 MiB leaves a healthy
// run ample room, while a leak of one decoded 160 x 120 picture (75 KiB) per
// selection passes it within about 220 selections, two or three minutes.
constexpr long kRssMarginKib = 16 * 1024;

struct ThreadCount {
  int all = 0;
  int pooled = 0;
};

ThreadCount CountThreads() {
  ThreadCount count;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    ++count.all;
    if (testsupport::ReadFileBytes(task.path() / "comm") == kPooledThreadName) ++count.pooled;
  }
  return count;
}

int Workers(const ProcessSample& sample) {
  return sample.threads - sample.pooled;
}

// The value at quantile `q` of sorted `values` (the nearest rank).
Millis Quantile(const std::vector<Millis>& values, double q) {
  const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
  return values.at(std::clamp<std::size_t>(rank, 1, values.size()) - 1);
}

void PrintQuantiles(std::FILE* out, std::vector<Millis> values) {
  std::sort(values.begin(), values.end());
  std::fprintf(out, " %7.2f %7.2f %8.2f", Quantile(values, 0.5).count(),
               Quantile(values, 0.99).count(), values.back().count());
}

}  // namespace

ProcessSample TakeSample(double seconds, int selections) {
  const ThreadCount threads = CountThreads();
  return {seconds, bench::StatusKib("VmRSS"), threads.all, threads.pooled, selections};
}

std::optional<std::string> LeakSeen(const ProcessSample& afterFirstMinute,
                                    const ProcessSample& end) {
  if (Workers(end) > Workers(afterFirstMinute) + kThreadSlack)
    return "threads outside Qt's pools grew from " + std::to_string(Workers(afterFirstMinute)) +
           " to " + std::to_string(Workers(end));
  if (end.rssKib > afterFirstMinute.rssKib + kRssMarginKib)
    return "resident memory grew by " +
           std::to_string((end.rssKib - afterFirstMinute.rssKib) / 1024) + " MiB, more than the " +
           std::to_string(kRssMarginKib / 1024) + " MiB allowed";
  return std::nullopt;
}

void SoakRecord::AddCost(SelectionKind kind, SelectionCost cost) {
  costs_.at(static_cast<std::size_t>(kind)).push_back(cost);
}

int SoakRecord::Selections() const {
  std::size_t count = 0;
  for (const auto& kind : costs_) count += kind.size();
  return static_cast<int>(count);
}

void SoakRecord::PrintSampleHeading(std::FILE* out) {
  std::fprintf(out, "%9s %9s %8s %7s %11s\n", "seconds", "RSS MiB", "threads", "pooled",
               "selections");
}

void SoakRecord::AddSample(const ProcessSample& sample, std::FILE* out) {
  samples_.push_back(sample);
  std::fprintf(out, "%9.1f %9.1f %8d %7d %11d\n", sample.seconds,
               static_cast<double>(sample.rssKib) / 1024.0, sample.threads, sample.pooled,
               sample.selections);
  std::fflush(out);
}

std::optional<ProcessSample> SoakRecord::AfterFirstMinute() const {
  const auto found = std::find_if(samples_.begin(), samples_.end(), [](const ProcessSample& s) {
    return s.seconds >= static_cast<double>(kFirstMinute.count());
  });
  if (found == samples_.end()) return std::nullopt;
  return *found;
}

void SoakRecord::PrintCosts(std::FILE* out) const {
  std::fprintf(
      out,
      "  per selection, ms (median / p99 / max): main-thread processor time of its\n"
      "  handling, animation frames included; its busiest stretch without serving the\n"
      "  event loop, in processor time; its time on the clock, animation waits included\n");
  std::fprintf(out, "  %-10s %6s  %-24s  %-24s  %-24s\n", "selection", "count", "handling CPU",
               "busiest stretch CPU", "clock");
  for (int kind = 0; kind < kSelectionKinds; ++kind) {
    const std::vector<SelectionCost>& costs = costs_.at(static_cast<std::size_t>(kind));
    std::fprintf(out, "  %-10s %6zu ", SelectionKindName(static_cast<SelectionKind>(kind)),
                 costs.size());
    if (!costs.empty()) {
      const auto column = [&costs, out](auto part) {
        std::vector<Millis> values;
        values.reserve(costs.size());
        for (const SelectionCost& cost : costs) values.push_back(part(cost));
        PrintQuantiles(out, std::move(values));
        std::fprintf(out, " ");
      };
      column([](const SelectionCost& c) { return c.cpu; });
      column([](const SelectionCost& c) { return c.hold.cpu; });
      column([](const SelectionCost& c) { return c.wall; });
    }
    std::fprintf(out, "\n");
  }
}

}  // namespace tessivar
