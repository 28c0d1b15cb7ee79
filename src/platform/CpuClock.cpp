#include "platform/CpuClock.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>

namespace platform {
namespace {

constexpr const char* kCpufreq = "/sys/devices/system/cpu/cpu0/cpufreq/";

// A clock in kHz from a one-number cpufreq file; nothing when it is missing,
// not a number or not positive.
std::optional<long long> ReadKhz(const std::string& path) {
  std::ifstream file(path);
  long long khz = 0;
  if (!(file >> khz) || khz <= 0) return std::nullopt;
  return khz;
}

// "cpu MHz" of the first processor listed in cpuinfo.
std::optional<int> CpuinfoMhz(const std::string& path) {
  std::ifstream file(path);
  int processors = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("processor") && ++processors > 1) break;
    if (!line.starts_with("cpu MHz")) continue;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // from_chars, not stod: the program's locale may use a decimal comma.
    std::size_t start = line.find_first_not_of(" \t", colon + 1);
    if (start == std::string::npos) return std::nullopt;
    double mhz = 0;
    auto parsed = std::from_chars(line.data() + start, line.data() + line.size(), mhz);
    if (parsed.ec != std::errc() || !(mhz >= 1 && mhz < 2147483648.0)) return std::nullopt;
    return static_cast<int>(std::floor(mhz));
  }
  return std::nullopt;
}

}  // namespace

int NominalCpuMhz(const std::string& root) {
  for (const char* name : {"base_frequency", "cpuinfo_max_freq"}) {
    std::optional<long long> khz = ReadKhz(root + kCpufreq + name);
    if (khz && *khz / 1000 >= 1 && *khz / 1000 <= 2147483647) return static_cast<int>(*khz / 1000);
  }
  return CpuinfoMhz(root + "/proc/cpuinfo").value_or(0);
}

}  // namespace platform
