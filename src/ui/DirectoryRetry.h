#pragma once

#include <chrono>

namespace tessivar {

// The pauses between tries of the directory file while the content server
// cannot be reached: the first pause, then each one twice the one before,
// never longer than the longest. A server that is down for long is asked
// seldom, one that comes back soon is found soon.
class DirectoryRetry {
 public:
  static constexpr std::chrono::milliseconds kFirstPause = std::chrono::seconds(5);
  static constexpr std::chrono::milliseconds kLongestPause = std::chrono::minutes(5);

  explicit DirectoryRetry(std::chrono::milliseconds firstPause = kFirstPause,
                          std::chrono::milliseconds longestPause = kLongestPause);

  // The pause before the next try; the one after it is twice as long.
  std::chrono::milliseconds NextPause();

 private:
  std::chrono::milliseconds FNextPause;
  std::chrono::milliseconds FLongestPause;
};

}  // namespace tessivar
