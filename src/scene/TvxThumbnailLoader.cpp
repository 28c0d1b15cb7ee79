#include "scene/TvxThumbnailLoader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "scene/FittedPictureRead.h"

// What the loader shares with its decodes, which may outlive it.
struct TvxThumbnailLoader::Shared {
  std::mutex mutex;
  // Cleared (under the mutex) before the loader goes, so no decode posts to
  // a dead object.
  TvxThumbnailLoader* receiver = nullptr;
  std::atomic<quint64> generation{0};
};

namespace {

// One pool for every strip. At least two threads, so one slow file cannot
// hold up the rest. They run only on processor time nobody else wants (idle
// scheduling): the window and the picture downloads come first, and a lower
// but still normal priority was not enough to keep the decodes from slowing
// the downloads by a third.
QThreadPool& DecodePool() {
  // Kept for the life of the process and never destroyed, like Qt's own
  // global pool: its idle threads end with the process. Joined when the
  // application ends, a thread could still be letting go of its thread data
  // when the sanitizer build's leak check looks.
  static QThreadPool* const pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    made->setThreadPriority(QThread::IdlePriority);
    return made;
  }();
  return *pool;
}

// Decodes queued or running, over every loader. Never destroyed either: a
// decode may still end while the process exits.
struct PendingDecodes {
  std::mutex mutex;
  std::condition_variable none;
  int count = 0;
};

PendingDecodes& Pending() {
  static PendingDecodes* const pending = new PendingDecodes;
  return *pending;
}

// Counts one decode from its request to its end, however it ends.
class PendingDecode {
 public:
  PendingDecode() {
    const std::lock_guard lock(Pending().mutex);
    ++Pending().count;
  }
  ~PendingDecode() {
    const std::lock_guard lock(Pending().mutex);
    if (--Pending().count == 0) Pending().none.notify_all();
  }
  PendingDecode(const PendingDecode&) = delete;
  PendingDecode& operator=(const PendingDecode&) = delete;
};

QImage DecodeThumbnail(const QString& path, const QSize& box) {
  // The image readers share one lock while they look at a file's first bytes:
  // reading the file beforehand keeps a slow disk from holding up every other
  // decode, the viewer's own among them.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QImage();
  QByteArray bytes = file.readAll();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
  return ReadFitted(reader, box, /*enlarge=*/false);
}

}  // namespace

TvxThumbnailLoader::TvxThumbnailLoader(QObject* parent)
    : QObject(parent), FShared(std::make_shared<Shared>()) {
  FShared->receiver = this;
}

TvxThumbnailLoader::~TvxThumbnailLoader() {
  ++FShared->generation;
  const std::lock_guard lock(FShared->mutex);
  FShared->receiver = nullptr;
}

void TvxThumbnailLoader::Load(int index, const QString& path, const QSize& box) {
  const quint64 generation = FShared->generation;
  auto pending = std::make_shared<PendingDecode>();
  DecodePool().start([shared = FShared, pending, generation, index, path, box] {
    // A request of a cleared strip is not worth decoding.
    if (shared->generation != generation) return;
    const QImage thumbnail = DecodeThumbnail(path, box);
    const std::lock_guard lock(shared->mutex);
    if (shared->receiver == nullptr) return;
    TvxThumbnailLoader* receiver = shared->receiver;
    QMetaObject::invokeMethod(
        receiver,
        [receiver, generation, index, thumbnail] {
          receiver->Deliver(generation, index, thumbnail);
        },
        Qt::QueuedConnection);
  });
}

void TvxThumbnailLoader::CancelAll() {
  ++FShared->generation;
}

void TvxThumbnailLoader::Deliver(quint64 generation, int index, const QImage& thumbnail) {
  // Decoded for a strip that has been cleared since.
  if (generation != FShared->generation) return;
  emit Loaded(index, thumbnail);
}

// Not the pool's own wait: that also joins and deletes its threads.
bool TvxThumbnailLoader::WaitForDone(int msecs) {
  std::unique_lock lock(Pending().mutex);
  return Pending().none.wait_for(lock, std::chrono::milliseconds(msecs),
                                 [] { return Pending().count == 0; });
}
