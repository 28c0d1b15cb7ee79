/*
 * Checks which source platform::NominalCpuMhz takes the clock from. Each row builds a fresh
 * temporary root holding some of the three files, and the expected values show the order: base
 * frequency, then maximum, then /proc/cpuinfo, and 0 when none gives a clock.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/CpuClock.h"
#include "support/TempFolder.h"

namespace tessivar {

using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// Without a leading slash, because joining an absolute path to root.Path() would drop the root and
// reach the machine's own files.
constexpr const char* kCpufreq = "sys/devices/system/cpu/cpu0/cpufreq/";

struct ClockCase {
  const char* name;
  const char* baseFrequency;  // nullptr: no such file
  const char* maxFrequency;
  const char* cpuinfo;
  int expectedMhz;
};

// The cpufreq files count in kHz and fractions are cut, not rounded: 2499999 gives 2499, and
// 2096.996 in cpuinfo gives 2096. A base of 0 counts as no answer, so the last row falls through
// to 1999.9 and gives 1999.
const ClockCase kClockCases[] = {
    {"base frequency first", "2400000\n", "3900000\n", "cpu MHz\t\t: 1200.000\n", 2400},
    {"kHz rounded down", "2499999\n", nullptr, nullptr, 2499},
    {"maximum when no base", nullptr, "3900000\n", "cpu MHz\t\t: 1200.000\n", 3900},
    {"maximum when base is not a number", "n/a\n", "2000000\n", nullptr, 2000},
    {"cpuinfo last", nullptr, nullptr,
     "processor\t: 0\nmodel name\t: X\ncpu MHz\t\t: 2096.996\n\nprocessor\t: 1\ncpu MHz\t\t: "
     "3000.0\n",
     2096},
    {"only the first processor's clock", nullptr, nullptr,
     "processor\t: 0\nmodel name\t: X\n\nprocessor\t: 1\ncpu MHz\t\t: 3000.0\n", 0},
    {"cpuinfo without a clock", nullptr, nullptr, "processor\t: 0\nmodel name\t: X\n", 0},
    {"cpuinfo clock not a number", nullptr, nullptr, "processor\t: 0\ncpu MHz\t\t: fast\n", 0},
    {"nothing at all", nullptr, nullptr, nullptr, 0},
    {"zero base frequency", "0\n", nullptr, "cpu MHz : 1999.9\n", 1999},
};

TEST(CpuClock, NominalClockComesFromTheFirstSourceThatHasIt) {
  for (const ClockCase& c : kClockCases) {
    TempFolder root;
    std::filesystem::create_directories(root.Path() / kCpufreq);
    std::filesystem::create_directories(root.Path() / "proc");
    if (c.baseFrequency) WriteFileBytes(root / kCpufreq + "base_frequency", c.baseFrequency);
    if (c.maxFrequency) WriteFileBytes(root / kCpufreq + "cpuinfo_max_freq", c.maxFrequency);
    if (c.cpuinfo) WriteFileBytes(root / "proc/cpuinfo", c.cpuinfo);
    EXPECT_EQ(platform::NominalCpuMhz(root.Path().string()), c.expectedMhz) << c.name;
  }
}

TEST(CpuClock, TheMachinesClockIsNeverNegative) {
  // Reads the running machine, where 0 is a valid answer.
  EXPECT_GE(platform::NominalCpuMhz(), 0);
}

}  // namespace

}  // namespace tessivar
