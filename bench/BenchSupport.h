#pragma once

// Helpers shared by the whole-window benchmarks.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Environment.h"
#include "support/TempFolder.h"
#include "ui/UnitMain.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// A kB figure of /proc/self/status ("VmHWM", "VmRSS"); -1 when missing.
inline long StatusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.starts_with(prefix)) return std::atol(line.c_str() + prefix.size());
  return -1;
}

// Runs `sql` on the database file at `path`, creating it.
inline void RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("a statement failed on " + path);
}

// Runs the event loop until `done` holds (false after `bound`), noting the
// longest time between two rounds of a 1 ms timer: how long the window could
// not answer.
class LoopWatch {
 public:
  Millis LongestGap() const { return longestGap_; }

  bool RunUntil(const std::function<bool()>& done,
                std::chrono::seconds bound = std::chrono::seconds(300)) {
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    Clock::time_point last = Clock::now();
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      longestGap_ = std::max(longestGap_, Millis(now - last));
      last = now;
    });
    tick.start(1);
    const Clock::time_point deadline = Clock::now() + bound;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
  }

 private:
  Millis longestGap_{0};
};

// A shown window whose bar has one block, ready, reading `catalogue` in the
// application folder `app`; its grid cells draw pictures `bitmapSize` wide.
// Nothing is started: the caller opens the block and starts what it measures.
inline std::unique_ptr<TFormMain> WindowWithOneBlock(const std::filesystem::path& app,
                                                     const std::string& catalogue, int bitmapSize) {
  AppFolder = app.string() + "/";
  testsupport::WriteFileBytes(app / "korrin.xn", "[WIN]\nwidth=1188\nheight=658\nstate=0\n");
  testsupport::WriteFileBytes(app / "df.rar",
                              "[BLOCK]\nnum=1\ntop=5\n[bk1]\ntxt=Bench\ndb=" + catalogue +
                                  "\nsize=" + std::to_string(bitmapSize) + "\n");
  auto window = std::make_unique<TFormMain>();
  window->show();
  window->BuildBlockBar((app / "df.rar").string());
  window->CatalogueArrived(0, (app / catalogue).string());
  return window;
}

template <typename T, typename Key>
T Median(std::vector<T> values, Key key) {
  std::sort(values.begin(), values.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
  return values[values.size() / 2];
}

}  // namespace bench
