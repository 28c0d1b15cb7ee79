/*
 * Shares the blocks' preview passes among a fixed set of threads. A worker takes a block index
 * from queue_ through NextPass, resumes that pass without holding the lock, and hands it back
 * through PassLeft, or BlockFailed if it threw. mutex_ guards the queue, the block states and the
 * open block; changed_ wakes workers when something may have become runnable. An index leaves the
 * queue as its block turns Running, so no two threads run one pass.
 */
#include "sync/PreviewPassPool.h"

#include <algorithm>
#include <utility>

#include "platform/ExceptionText.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/Thread.h"

namespace tessivar {

class PreviewPassPool::Worker final : public platform::Thread {
 public:
  Worker(PreviewPassPool& pool, HttpTimeouts timeouts)
      : platform::Thread(/*freeOnTerminate=*/false, platform::kSyncLog),
        pool_(pool),
        timeouts_(timeouts) {}
  // The pool joins its threads before they go.
  ~Worker() override = default;

 protected:
  void Execute() override {
    // A stop ends the download in hand as failed; the copy on disk stays.
    HttpClient http(timeouts_, [this] { return Terminated(); });
    const auto stopped = [this] { return Terminated(); };
    while (const std::optional<Taken> taken = pool_.NextPass()) {
      const std::int32_t blockIndex = taken->first;
      // An error costs only this block its previews; the thread goes on with the next one.
      try {
        const auto pause = [this, blockIndex] { return pool_.OpenBlockWaits(blockIndex); };
        pool_.PassLeft(blockIndex, taken->second->Resume(http, stopped, pause));
      } catch (...) {
        platform::LogWarning(platform::kSyncLog,
                             "previews of block " + std::to_string(blockIndex) +
                                 " given up: " + platform::CurrentExceptionText());
        pool_.BlockFailed(blockIndex);
      }
    }
    pool_.WorkerEnded();
  }

 private:
  PreviewPassPool& pool_;
  const HttpTimeouts timeouts_;
};

PreviewPassPool::PreviewPassPool(MainWindowPort& window, HttpTimeouts timeouts, int threads,
                                 std::shared_ptr<CatalogueBacklog> catalogues)
    : window_(window), catalogues_(std::move(catalogues)) {
  // The lock orders the wake-up after a thread's look at the backlog.
  if (catalogues_)
    catalogues_->WhenEmpty([this] {
      { const std::lock_guard lock(mutex_); }
      // An empty backlog makes the whole queue runnable, so every worker is woken.
      changed_.notify_all();
    });
  // Zero or a negative count still gives one worker.
  const int count = std::max(threads, 1);
  for (int i = 0; i < count; ++i) workers_.push_back(std::make_unique<Worker>(*this, timeouts));
  for (const auto& worker : workers_) worker->Start();
}

PreviewPassPool::~PreviewPassPool() {
  // The hook captures this pool, so it is withdrawn before the members it uses go.
  if (catalogues_) catalogues_->WhenEmpty({});
  Stop();
  for (const auto& worker : workers_) worker->WaitFor();
}

void PreviewPassPool::AddBlock(std::int32_t blockIndex, std::string catalogPath) {
  {
    std::lock_guard lock(mutex_);
    // A second call for a known block changes nothing, and its path is dropped.
    if (stopping_ || blocks_.contains(blockIndex)) return;
    blocks_[blockIndex].pass =
        std::make_unique<PreviewPass>(window_, blockIndex, std::move(catalogPath));
    queue_.push_back(blockIndex);
  }
  changed_.notify_one();
}

void PreviewPassPool::RestartPass(std::int32_t blockIndex) {
  {
    std::lock_guard lock(mutex_);
    // Noted before the lookup, so a block added later already counts as the open one.
    openBlock_ = blockIndex;
    const auto found = blocks_.find(blockIndex);
    if (stopping_ || found == blocks_.end()) return;
    Block& block = found->second;
    switch (block.state) {
      case State::Running:
        // A worker is using the pass, so only its atomic flag may be touched here.
        block.pass->AskRestart();
        return;
      case State::Queued:
        // A pass paused midway begins again too.
        block.pass->Rewind();
        MoveToFront(blockIndex);
        break;
      case State::Waiting:
        // No Rewind is needed: a pass that is Done has already gone back to its first entry.
        QueueAtFront(blockIndex);
        break;
      case State::Ended:
        return;
    }
  }
  changed_.notify_one();
}

void PreviewPassPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a worker about to wait cannot miss the wake-up below.
    stopping_ = true;
  }
  for (const auto& worker : workers_) worker->Terminate();
  changed_.notify_all();
}

bool PreviewPassPool::Finished() const {
  std::lock_guard lock(mutex_);
  return endedWorkers_ == static_cast<int>(workers_.size());
}

bool PreviewPassPool::WaitingForPass(std::int32_t blockIndex) const {
  std::lock_guard lock(mutex_);
  // An unknown block has no state, which compares unequal, so the answer is false.
  return StateOf(blockIndex) == State::Waiting;
}

bool PreviewPassPool::Ended(std::int32_t blockIndex) const {
  std::lock_guard lock(mutex_);
  return StateOf(blockIndex) == State::Ended;
}

std::optional<PreviewPassPool::Taken> PreviewPassPool::NextPass() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopping_ || NextRunnable() != queue_.end(); });
  if (stopping_) return std::nullopt;
  const auto next = NextRunnable();
  const std::int32_t blockIndex = *next;
  queue_.erase(next);
  Block& block = blocks_.at(blockIndex);
  block.state = State::Running;
  return Taken{blockIndex, block.pass.get()};
}

// Asked by a running pass between entries. With block 2 open and first in the queue, block 5
// pauses; once another worker takes block 2, it no longer does.
bool PreviewPassPool::OpenBlockWaits(std::int32_t running) const {
  std::lock_guard lock(mutex_);
  return openBlock_ && *openBlock_ != running && !queue_.empty() && queue_.front() == *openBlock_;
}

// A restart asked while the pass ran and not taken by it begins a new pass
// at once, as the block's grid asked for it.
void PreviewPassPool::PassLeft(std::int32_t blockIndex, PreviewPass::Progress progress) {
  {
    std::lock_guard lock(mutex_);
    Block& block = blocks_.at(blockIndex);
    const bool restart = block.pass->TakeRestart();
    if (progress == PreviewPass::Progress::NoList) {
      block.state = State::Ended;
      return;
    }
    if (progress == PreviewPass::Progress::Done && !restart) {
      block.state = State::Waiting;
      return;
    }
    if (restart) block.pass->Rewind();
    // A paused pass goes on before the passes that have not begun, behind
    // the open block's it paused for.
    QueueAtFront(blockIndex);
    // With block 2 open and queue 2, 7, a paused block 5 gives 5, 2, 7, and this step makes it 2,
    // 5, 7.
    if (openBlock_ && StateOf(*openBlock_) == State::Queued) MoveToFront(*openBlock_);
  }
  changed_.notify_one();
}

void PreviewPassPool::BlockFailed(std::int32_t blockIndex) {
  std::lock_guard lock(mutex_);
  blocks_.at(blockIndex).state = State::Ended;
}

void PreviewPassPool::WorkerEnded() {
  std::lock_guard lock(mutex_);
  ++endedWorkers_;
}

// Needs mutex_ held; the end iterator means nothing may run. While the backlog holds catalogues,
// only the open block qualifies: with queue 4, 7 and block 7 open, 7 is taken and 4 waits.
std::deque<std::int32_t>::iterator PreviewPassPool::NextRunnable() {
  if (queue_.empty() || !catalogues_ || catalogues_->Empty()) return queue_.begin();
  if (!openBlock_) return queue_.end();
  return std::find(queue_.begin(), queue_.end(), *openBlock_);
}

void PreviewPassPool::MoveToFront(std::int32_t blockIndex) {
  std::erase(queue_, blockIndex);
  queue_.push_front(blockIndex);
}

// The index must not be queued already, or two workers could take the same pass.
void PreviewPassPool::QueueAtFront(std::int32_t blockIndex) {
  blocks_.at(blockIndex).state = State::Queued;
  queue_.push_front(blockIndex);
}

std::optional<PreviewPassPool::State> PreviewPassPool::StateOf(std::int32_t blockIndex) const {
  const auto found = blocks_.find(blockIndex);
  if (found == blocks_.end()) return std::nullopt;
  return found->second.state;
}

}  // namespace tessivar
