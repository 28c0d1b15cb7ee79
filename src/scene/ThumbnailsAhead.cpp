/*
 * Decodes a list of thumbnails on a thread pool and lets callers collect them, possibly before the
 * pool has reached them. Start publishes a new batch as the current one and queues a task per
 * entry; a task or a taker claims an entry by moving it from Queued to Decoding under the mutex,
 * so it is decoded once. Results are stored under the same mutex and announced through the
 * condition variable. Replacing the batch is what cancels older work: tasks and takers compare
 * their batch with the current one.
 */
#include "scene/ThumbnailsAhead.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "scene/BackgroundDecodes.h"
#include "scene/PictureFileStamp.h"

namespace tessivar {

// One Start's pictures. A decode of a batch that was replaced meanwhile
// keeps its result to itself.
struct ThumbnailsAhead::Batch {
  enum class Stage { Queued, Decoding, Done };
  struct Entry {
    QString path;
    Stage stage = Stage::Queued;
    // The file as it was before it was read.
    std::optional<PictureFileStamp> stamp;
    QImage thumbnail;
  };

  QSize box;
  std::vector<Entry> entries;
};

struct ThumbnailsAhead::Shared {
  explicit Shared(Decode make) : decode(std::move(make)) {}

  // Decodes entry `index` of `batch`, which the caller has just marked as
  // being decoded, and keeps the result there.
  void DecodeEntry(const std::shared_ptr<Batch>& batch, std::size_t index) {
    // Read without the lock: paths are not written and entries are not added once the batch has
    // been published.
    const QString path = batch->entries[index].path;
    // Taken before the decode, so that a file rewritten while it is being read is left with the
    // older stamp and fails the comparison in TakeEntry.
    const std::optional<PictureFileStamp> stamp = StampOfFile(path);
    QImage thumbnail = decode(path, batch->box);
    const std::lock_guard lock(mutex);
    Batch::Entry& entry = batch->entries[index];
    entry.stamp = stamp;
    entry.thumbnail = std::move(thumbnail);
    entry.stage = Batch::Stage::Done;
    changed.notify_all();
  }

  const Decode decode;
  std::mutex mutex;
  std::condition_variable changed;
  std::shared_ptr<Batch> current;
};

ThumbnailsAhead::ThumbnailsAhead(Decode decode, int threads)
    : shared_(std::make_shared<Shared>(std::move(decode))), pool_(std::make_unique<QThreadPool>()) {
  pool_->setMaxThreadCount(std::max(1, threads));
}

ThumbnailsAhead::~ThumbnailsAhead() {
  Start({}, QSize());
  pool_->clear();
  // Tasks hold the shared state and their batch by shared pointer and do not use this object, so a
  // decode that outlasts the wait can still finish after the object is gone.
  if (!pool_->waitForDone(static_cast<int>(kDecodeJoinBound.count())))
    AbandonDecodePool(std::move(pool_));
}

void ThumbnailsAhead::Start(const QStringList& paths, const QSize& box) {
  auto batch = std::make_shared<Batch>();
  batch->box = box;
  for (const QString& path : paths) {
    Batch::Entry entry;
    entry.path = path;
    batch->entries.push_back(std::move(entry));
  }
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->current = paths.isEmpty() ? nullptr : batch;
    // A taker waiting on an entry of the batch replaced gives up.
    shared_->changed.notify_all();
  }
  // Drops tasks that have not started. One that a thread has already picked up finds that its
  // batch is no longer current and returns, which is why the batch is replaced first.
  pool_->clear();
  for (std::size_t index = 0; index < batch->entries.size(); ++index) {
    pool_->start([shared = shared_, batch, index] {
      {
        const std::lock_guard lock(shared->mutex);
        Batch::Entry& entry = batch->entries[index];
        if (shared->current != batch || entry.stage != Batch::Stage::Queued) return;
        entry.stage = Batch::Stage::Decoding;
      }
      shared->DecodeEntry(batch, index);
    });
  }
}

std::optional<QImage> ThumbnailsAhead::Take(const QString& path, const QSize& box) {
  return TakeEntry(path, box, Unfinished::WaitOrDecode);
}

std::optional<QImage> ThumbnailsAhead::TakeIfDecoded(const QString& path, const QSize& box) {
  return TakeEntry(path, box, Unfinished::Skip);
}

std::optional<QImage> ThumbnailsAhead::TakeEntry(const QString& path, const QSize& box,
                                                 Unfinished unfinished) {
  std::unique_lock lock(shared_->mutex);
  const std::shared_ptr<Batch> batch = shared_->current;
  if (batch == nullptr || batch->box != box) return std::nullopt;
  const auto found = std::find_if(batch->entries.begin(), batch->entries.end(),
                                  [&](const Batch::Entry& entry) { return entry.path == path; });
  if (found == batch->entries.end()) return std::nullopt;
  const auto index = static_cast<std::size_t>(found - batch->entries.begin());
  if (unfinished == Unfinished::Skip && found->stage != Batch::Stage::Done) return std::nullopt;
  if (found->stage == Batch::Stage::Queued) {
    // Claimed for this thread; the pool's task for the entry will find it no longer Queued and
    // return. The lock is released for the decode, so other takers and tasks can go on.
    found->stage = Batch::Stage::Decoding;
    lock.unlock();
    shared_->DecodeEntry(batch, index);
    lock.lock();
  }
  // Passes at once if the entry is Done, including when it was just decoded here. If the batch was
  // replaced during that decode, the result is given up below.
  shared_->changed.wait(lock, [&] {
    return shared_->current != batch || batch->entries[index].stage == Batch::Stage::Done;
  });
  if (shared_->current != batch) return std::nullopt;
  const Batch::Entry& entry = batch->entries[index];
  const std::optional<PictureFileStamp> stamp = entry.stamp;
  QImage thumbnail = entry.thumbnail;
  // The file is looked at again without the lock, so slow storage does not hold up other threads.
  lock.unlock();
  if (!SameVersion(stamp, StampOfFile(path))) return std::nullopt;
  return thumbnail;
}

}  // namespace tessivar
