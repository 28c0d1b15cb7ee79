#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/Event.h"
#include "platform/Thread.h"
#include "sync/CacheUse.h"

namespace tessivar {

// Keeps the cache folder within its limit in the background: a pass at
// start, then one whenever a download has added a file (looked for every
// `look`) or RequestTrim asks. Each pass deletes the least recently used
// files not in use (TrimCacheFolder) and publishes the folder's size
// (PublishCacheSize). Owned by the window; Stop and join it like the others.
class CacheTrimThread final : public platform::Thread {
 public:
  static constexpr std::chrono::milliseconds kLook{1000};

  // Starts at once.
  CacheTrimThread(std::string folder, std::uint64_t limit, CacheUse& use = CacheFilesInUse(),
                  std::chrono::milliseconds look = kLook);
  // Stops the worker and waits for it.
  ~CacheTrimThread() override;

  // A pass soon, whether or not a file was added.
  void RequestTrim();
  // Asks the worker to end and wakes it; a pass in hand is finished first.
  void Stop();
  // True once Execute has returned.
  bool Finished() const { return FFinished; }
  // Passes completed so far.
  std::uint64_t Passes() const { return FPasses; }

 protected:
  void Execute() override;

 private:
  void Pass();

  const std::string FFolder;
  const std::uint64_t FLimit;
  CacheUse& FUse;
  const std::chrono::milliseconds FLook;
  platform::Event FWake{platform::Event::Mode::AutoReset};
  std::atomic<bool> FRequested{false};
  std::atomic<std::uint64_t> FPasses{0};
  std::atomic<bool> FFinished{false};
};

}  // namespace tessivar
