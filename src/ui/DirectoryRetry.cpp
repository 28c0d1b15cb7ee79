#include "ui/DirectoryRetry.h"

#include <algorithm>

namespace tessivar {

DirectoryRetry::DirectoryRetry(std::chrono::milliseconds firstPause,
                               std::chrono::milliseconds longestPause)
    : FNextPause(std::min(firstPause, longestPause)), FLongestPause(longestPause) {}

std::chrono::milliseconds DirectoryRetry::NextPause() {
  const std::chrono::milliseconds pause = FNextPause;
  // Doubled only up to the longest, so the pause never grows past any bound.
  FNextPause = pause >= FLongestPause / 2 ? FLongestPause : pause * 2;
  return pause;
}

}  // namespace tessivar
