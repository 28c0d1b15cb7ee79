#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sync/CatalogueBacklog.h"
#include "sync/HttpClient.h"
#include "sync/MainWindowPort.h"
#include "sync/PreviewPass.h"

namespace tessivar {

// The preview passes of all blocks on a few threads, however many blocks the
// site has. Each block has one pass at start and another each time
// RestartPass asks; several requests before its pass begins make one pass. A
// block's pass runs on one thread at a time. The open block's pass goes
// first: it is taken before every pass waiting, and a pass of another block
// in hand pauses after its entry in hand for it when no thread is free.
// While catalogue downloads are left, only the open block's pass runs: the
// passes of the other blocks wait until the last download has ended.
//
// Three threads keep as many preview requests going as the picture fetchers
// keep pictures, and leave one to the open block while two others go through
// the start passes of the rest; the passes wait on the server and on the
// window's steps more than they work.
class PreviewPassPool {
 public:
  static constexpr int kThreads = 3;

  // Starts the threads (at least one); the passes reach `window` through
  // synchronised steps. Without `catalogues` no pass waits for them.
  explicit PreviewPassPool(MainWindowPort& window, HttpTimeouts timeouts = {},
                           int threads = kThreads,
                           std::shared_ptr<CatalogueBacklog> catalogues = nullptr);
  // Stops the pool and waits for its threads.
  ~PreviewPassPool();
  PreviewPassPool(const PreviewPassPool&) = delete;
  PreviewPassPool& operator=(const PreviewPassPool&) = delete;

  // Takes the block in and queues its first pass behind the passes waiting.
  // A block added before keeps its pass as it is.
  void AddBlock(std::int32_t blockIndex, std::string catalogPath);
  // The block's grid was just built: a new pass from its first entry, ahead
  // of every other pass waiting. A pass in hand begins again once its entry
  // in hand is done. Does nothing for a block not added or ended.
  void RestartPass(std::int32_t blockIndex);

  // Asks every thread to end once its entry in hand is done, waiting for
  // none; a download in hand ends at once, as failed.
  void Stop();
  // True once every thread has ended.
  bool Finished() const;

  // True while the block has made its pass and waits for the next one.
  bool WaitingForPass(std::int32_t blockIndex) const;
  // True once the block gets no more passes this run: it has no list, or
  // the window raised an error for one of its cached images.
  bool Ended(std::int32_t blockIndex) const;

 private:
  class Worker;
  enum class State { Queued, Running, Waiting, Ended };
  struct Block {
    std::unique_ptr<PreviewPass> pass;
    State state = State::Queued;
  };
  // What a thread takes: a block's index and its pass.
  using Taken = std::pair<std::int32_t, PreviewPass*>;

  // The threads' side. The next pass to run, or nothing once the pool stops.
  std::optional<Taken> NextPass();
  // True when `running` is not the open block's pass and that one waits.
  bool OpenBlockWaits(std::int32_t running) const;
  // The pass of `blockIndex` came back to the pool as `progress` says.
  void PassLeft(std::int32_t blockIndex, PreviewPass::Progress progress);
  void BlockFailed(std::int32_t blockIndex);
  void WorkerEnded();

  // Under the lock. Puts the block's queued pass at the front.
  void MoveToFront(std::int32_t blockIndex);
  // Queues the block's pass at the front.
  void QueueAtFront(std::int32_t blockIndex);
  // The queued pass a thread may take now: the open block's, or while no
  // catalogue download is left, the first one.
  std::deque<std::int32_t>::iterator NextRunnable();
  // Nothing for a block not added.
  std::optional<State> StateOf(std::int32_t blockIndex) const;

  MainWindowPort& window_;
  const std::shared_ptr<CatalogueBacklog> catalogues_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::int32_t, Block> blocks_;
  std::deque<std::int32_t> queue_;
  std::optional<std::int32_t> openBlock_;
  bool stopping_ = false;
  int endedWorkers_ = 0;
  // After what they use: the threads are joined before it goes.
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace tessivar
