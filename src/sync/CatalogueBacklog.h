#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace tessivar {

// The catalogue downloads of a window that have not ended yet, each counted
// from its queueing until its arrival step has run on the main thread or has
// been dropped. The start passes of the previews wait for them: while any is
// left, the server, the disk and the main thread are the catalogues' first.
class CatalogueBacklog {
 public:
  // From any thread.
  void Add() { ++count_; }
  void Ended();
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }

  // `onEmpty` runs on the thread whose Ended brings the count back to zero;
  // an empty function runs nothing. Returns once a run of the one before has
  // ended, so what it reached may go then.
  void WhenEmpty(std::function<void()> onEmpty);

 private:
  std::atomic<int> count_{0};
  std::mutex mutex_;
  std::function<void()> onEmpty_;
};

}  // namespace tessivar
