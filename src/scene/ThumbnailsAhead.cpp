#include "scene/ThumbnailsAhead.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

#include "scene/BackgroundDecodes.h"

namespace tessivar {

namespace {

// What tells a file apart from what was there when it was read. A picture
// downloaded anew is renamed into place (another inode); one written over in
// place has a new modification time. Marking a cached file as used sets both
// of its times to one instant and leaves its content as it was.
struct FileStamp {
  std::uintmax_t device = 0;
  std::uintmax_t inode = 0;
  std::intmax_t size = 0;
  std::timespec modified{};
  std::timespec accessed{};

  bool SameContentAs(const FileStamp& before) const {
    if (device != before.device || inode != before.inode || size != before.size) return false;
    return Same(modified, before.modified) || Same(modified, accessed);
  }

  static bool Same(const std::timespec& a, const std::timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
};

// Nothing when the file is not there.
std::optional<FileStamp> StampOf(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
  return FileStamp{.device = status.st_dev,
                   .inode = status.st_ino,
                   .size = status.st_size,
                   .modified = status.st_mtim,
                   .accessed = status.st_atim};
}

// Whether the file now holds what it held when `before` was taken.
bool Unchanged(const QString& path, const std::optional<FileStamp>& before) {
  const std::optional<FileStamp> now = StampOf(path);
  if (!now || !before) return !now && !before;
  return now->SameContentAs(*before);
}

}  // namespace

// One Start's pictures. A decode of a batch that was replaced meanwhile
// keeps its result to itself.
struct ThumbnailsAhead::Batch {
  enum class Stage { Queued, Decoding, Done };
  struct Entry {
    QString path;
    Stage stage = Stage::Queued;
    // The file as it was before it was read.
    std::optional<FileStamp> stamp;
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
    const QString path = batch->entries[index].path;
    const std::optional<FileStamp> stamp = StampOf(path);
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
    found->stage = Batch::Stage::Decoding;
    lock.unlock();
    shared_->DecodeEntry(batch, index);
    lock.lock();
  }
  shared_->changed.wait(lock, [&] {
    return shared_->current != batch || batch->entries[index].stage == Batch::Stage::Done;
  });
  if (shared_->current != batch) return std::nullopt;
  const Batch::Entry& entry = batch->entries[index];
  const std::optional<FileStamp> stamp = entry.stamp;
  QImage thumbnail = entry.thumbnail;
  lock.unlock();
  if (!Unchanged(path, stamp)) return std::nullopt;
  return thumbnail;
}

}  // namespace tessivar
