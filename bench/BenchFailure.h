#pragma once

// A benchmark that cannot take its measure (its server, window or files did
// not come up in time) throws; its main catches the exception and ends here,
// with the reason on standard error and the status of a failed run.
#include <cstdio>
#include <exception>

namespace tessivar {

namespace bench {

inline int FailedRun(const std::exception& failure) {
  std::fprintf(stderr, "%s\n", failure.what());
  return 1;
}

}  // namespace bench

}  // namespace tessivar
