#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "SelectionDriver.h"

namespace tessivar {

// Leaks are judged by what the run gains after its first minute, when the
// window has started and its caches have filled.
inline constexpr std::chrono::seconds kFirstMinute{60};

// The process at one moment of the run.
struct ProcessSample {
  double seconds = 0;  // since the window was shown
  long rssKib = 0;     // VmRSS
  int threads = 0;     // entries of /proc/self/task
  int pooled = 0;      // of those, the threads of Qt's thread pools
  int selections = 0;
};

// The process as it is now.
ProcessSample TakeSample(double seconds, int selections);

// Why the run counts as leaking, comparing the end with the sample taken once
// the first minute was over; nothing when it does not.
std::optional<std::string> LeakSeen(const ProcessSample& afterFirstMinute,
                                    const ProcessSample& end);

// The samples and the selections' costs of one run.
class SoakRecord {
 public:
  void AddCost(SelectionKind kind, SelectionCost cost);
  int Selections() const;
  // Keeps the sample and prints it as a line of the table.
  void AddSample(const ProcessSample& sample, std::FILE* out);
  static void PrintSampleHeading(std::FILE* out);

  const ProcessSample& First() const { return samples_.front(); }
  const ProcessSample& Last() const { return samples_.back(); }
  // The first sample at or after one minute; nothing for a shorter run.
  std::optional<ProcessSample> AfterFirstMinute() const;

  // Per kind of selection: the count, the median, p99 and max of the main
  // thread's processor time and of the clock time of its handling.
  void PrintCosts(std::FILE* out) const;

 private:
  std::vector<ProcessSample> samples_;
  std::array<std::vector<SelectionCost>, kSelectionKinds> costs_;
};

}  // namespace tessivar
