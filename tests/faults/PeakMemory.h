#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace tessivar {

namespace faulttest {

// The process's peak resident memory so far (VmHWM), in bytes; 0 when the
// system does not say.
inline std::uint64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == "VmHWM:") {
      std::uint64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

}  // namespace faulttest

}  // namespace tessivar
