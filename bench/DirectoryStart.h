#pragma once

// What the block-bar benchmarks need to time a window's start from its
// directory download.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/TempFolder.h"
#include "sync/GetBlocksThread.h"
#include "ui/UnitMain.h"

namespace tessivar::bench {

// A fresh application folder's settings: only the directory file's address
// and the window's size.
inline void WriteStartSettings(const std::filesystem::path& app, const std::string& directoryUrl) {
  testsupport::WriteFileBytes(app / "korrin.xn", "[DDF]\nurl=" + directoryUrl +
                                                     "\n[WIN]\nwidth=1188\nheight=658\nstate=0\n");
}

// Runs the window's directory download on a worker of its own and notes when
// it began. The worker reaches the window through a link that is never cut,
// so it must have ended (`Running` false) before the window goes. Outlives
// the window's start.
class TimedDirectoryDownload {
 public:
  explicit TimedDirectoryDownload(TFormMain& window) {
    window.workers.startDirectoryDownload = [this, &window, running = running_](
                                                const std::string& file, const std::string& url) {
      started_ = std::chrono::steady_clock::now();
      ++*running;
      GetBlocksThread::Launch(window.ContentPort(), file, url, {}, {}, [running] { --*running; });
    };
  }
  TimedDirectoryDownload(const TimedDirectoryDownload&) = delete;
  TimedDirectoryDownload& operator=(const TimedDirectoryDownload&) = delete;

  const std::optional<std::chrono::steady_clock::time_point>& Started() const { return started_; }
  bool Running() const { return *running_ > 0; }

 private:
  std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
  std::optional<std::chrono::steady_clock::time_point> started_;
};

}  // namespace tessivar::bench
