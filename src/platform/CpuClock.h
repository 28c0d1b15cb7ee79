#pragma once

#include <string>

namespace platform {

// The nominal clock of the first processor in MHz, 0 when unknown: cpufreq
// base_frequency, else cpuinfo_max_freq (both kHz), else "cpu MHz" of
// /proc/cpuinfo. `root` prefixes every path so tests can give a fake tree.
int NominalCpuMhz(const std::string& root = "");

}  // namespace platform
