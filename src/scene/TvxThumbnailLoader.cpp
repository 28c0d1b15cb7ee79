#include "scene/TvxThumbnailLoader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "scene/ExifThumbnail.h"
#include "scene/FittedPictureRead.h"

namespace tessivar {

namespace {

// Counts one decode from its request to its end, however it ends.
class PendingDecode;

}  // namespace

// What the loader shares with its decodes, which may outlive it. Everything
// here is guarded by the mutex.
struct TvxThumbnailLoader::Shared {
  struct Request {
    int index = -1;
    QString path;
    QSize box;
    bool enlarge = false;
    quint64 serial = 0;
    std::unique_ptr<PendingDecode> pending;
  };

  // Whether the result of request number `serial` for `index` is still wanted.
  bool Wanted(quint64 serial, int index) const {
    const auto forgotten = firstWantedOf.find(index);
    return serial >= firstWanted &&
           (forgotten == firstWantedOf.end() || serial >= forgotten->second);
  }

  std::mutex mutex;
  // Cleared before the loader goes, so no decode posts to a dead object.
  TvxThumbnailLoader* receiver = nullptr;
  // Requests are numbered as they come; those numbered below firstWanted, or
  // below their index's entry in firstWantedOf, were cancelled.
  quint64 nextSerial = 0;
  quint64 firstWanted = 0;
  std::unordered_map<int, quint64> firstWantedOf;
  std::deque<Request> queue;
  int preferredFirst = 0;
  int preferredLast = -1;

  bool Preferred(int index) const { return index >= preferredFirst && index <= preferredLast; }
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

// The decodes of what is in view run here, at normal priority: on a busy
// machine the idle threads could leave the items in view empty for as long
// as it stays busy. Only a screenful goes this way at a time.
QThreadPool& InViewPool() {
  // Never destroyed, for the same reason as the pool above.
  static QThreadPool* const pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(2);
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

// Room for the start-of-image marker and two segments of the largest size:
// the Exif one may come after a JFIF one.
constexpr qint64 kExifHeadBytes = 2 + 2 * (2 + 0xFFFF);

// The Exif thumbnail in `head` turned as the picture is and fitted to `box`;
// a null image when there is none, it is broken, or it is too small to fill
// the box (the picture itself then gives the sharper thumbnail).
QImage ExifThumbnailFitted(const QByteArray& head, const QSize& box) {
  const std::optional<ExifThumbnail> found = FindExifThumbnail(head);
  if (!found) return QImage();
  QBuffer buffer;
  buffer.setData(found->jpeg);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  const QSize stored = reader.size();
  if (!stored.isValid()) return QImage();
  const bool onItsSide = found->transformation.testFlag(QImageIOHandler::TransformationRotate90);
  const QSize shown = onItsSide ? stored.transposed() : stored;
  const QSize fitted = shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  if (shown.width() < fitted.width() || shown.height() < fitted.height()) return QImage();
  // Scaled while decoding, so a thumbnail that lies about its size costs
  // no more than the box.
  reader.setScaledSize(onItsSide ? fitted.transposed() : fitted);
  QImage thumbnail = reader.read();
  if (thumbnail.isNull()) return QImage();
  thumbnail = std::move(thumbnail).mirrored(
      found->transformation.testFlag(QImageIOHandler::TransformationMirror),
      found->transformation.testFlag(QImageIOHandler::TransformationFlip));
  return onItsSide ? thumbnail.transformed(QTransform().rotate(90)) : thumbnail;
}

QImage DecodeThumbnail(const QString& path, const QSize& box, bool enlarge) {
  // The image readers share one lock while they look at a file's first bytes:
  // reading the file beforehand keeps a slow disk from holding up every other
  // decode, the viewer's own among them.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QImage();
  QByteArray bytes = file.read(kExifHeadBytes);
  if (QImage fromExif = ExifThumbnailFitted(bytes, box); !fromExif.isNull()) return fromExif;
  bytes.append(file.readAll());
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
  if (QImage fitted = ReadFitted(reader, box, enlarge); !fitted.isNull()) return fitted;
  // A file whose name says another format (a preview served as PNG under a
  // .jpg address, say) is read for what its bytes are.
  buffer.seek(0);
  QImageReader byContent(&buffer);
  return ReadFitted(byContent, box, enlarge);
}

}  // namespace

TvxThumbnailLoader::TvxThumbnailLoader(QObject* parent)
    : QObject(parent), FShared(std::make_shared<Shared>()) {
  FShared->receiver = this;
}

TvxThumbnailLoader::~TvxThumbnailLoader() {
  const std::lock_guard lock(FShared->mutex);
  FShared->queue.clear();
  FShared->receiver = nullptr;
}

void TvxThumbnailLoader::Load(int index, const QString& path, const QSize& box, bool enlarge) {
  bool inView = false;
  {
    const std::lock_guard lock(FShared->mutex);
    FShared->queue.push_back(
        {index, path, box, enlarge, FShared->nextSerial++, std::make_unique<PendingDecode>()});
    inView = FShared->Preferred(index);
  }
  // Each run decodes whichever request comes first by then, not this one:
  // there is an idle run for every request, and one more in view for one in
  // view (the idle run it leaves with nothing to do just ends).
  DecodePool().start([shared = FShared] { DecodeNext(shared, /*inViewOnly=*/false); });
  if (inView) InViewPool().start([shared = FShared] { DecodeNext(shared, /*inViewOnly=*/true); });
}

void TvxThumbnailLoader::DecodeNext(const std::shared_ptr<Shared>& shared, bool inViewOnly) {
  Shared::Request request;
  {
    const std::lock_guard lock(shared->mutex);
    auto next = std::find_if(shared->queue.begin(), shared->queue.end(),
                             [&](const auto& queued) { return shared->Preferred(queued.index); });
    if (next == shared->queue.end() && !inViewOnly) next = shared->queue.begin();
    // Emptied by a cancel or taken by another run: nothing left to do here.
    if (next == shared->queue.end()) return;
    request = std::move(*next);
    shared->queue.erase(next);
  }
  const QImage thumbnail = DecodeThumbnail(request.path, request.box, request.enlarge);
  const std::lock_guard lock(shared->mutex);
  if (shared->receiver == nullptr) return;
  TvxThumbnailLoader* receiver = shared->receiver;
  QMetaObject::invokeMethod(
      receiver,
      [receiver, serial = request.serial, index = request.index, thumbnail] {
        receiver->Deliver(serial, index, thumbnail);
      },
      Qt::QueuedConnection);
}

void TvxThumbnailLoader::CancelAll() {
  const std::lock_guard lock(FShared->mutex);
  FShared->firstWanted = FShared->nextSerial;
  FShared->firstWantedOf.clear();
  FShared->queue.clear();
}

void TvxThumbnailLoader::Forget(int index) {
  const std::lock_guard lock(FShared->mutex);
  FShared->firstWantedOf[index] = FShared->nextSerial;
  std::erase_if(FShared->queue, [index](const auto& queued) { return queued.index == index; });
}

void TvxThumbnailLoader::Prefer(int first, int last) {
  std::ptrdiff_t nowInView = 0;
  {
    const std::lock_guard lock(FShared->mutex);
    FShared->preferredFirst = first;
    FShared->preferredLast = last;
    nowInView = std::count_if(FShared->queue.begin(), FShared->queue.end(),
                              [&](const auto& queued) { return FShared->Preferred(queued.index); });
  }
  for (std::ptrdiff_t n = 0; n < nowInView; ++n)
    InViewPool().start([shared = FShared] { DecodeNext(shared, /*inViewOnly=*/true); });
}

void TvxThumbnailLoader::Deliver(quint64 serial, int index, const QImage& thumbnail) {
  {
    const std::lock_guard lock(FShared->mutex);
    // Decoded for a strip that has been cleared since, or an item forgotten.
    if (!FShared->Wanted(serial, index)) return;
  }
  emit Loaded(index, thumbnail);
}

// Not the pool's own wait: that also joins and deletes its threads.
bool TvxThumbnailLoader::WaitForDone(int msecs) {
  std::unique_lock lock(Pending().mutex);
  return Pending().none.wait_for(lock, std::chrono::milliseconds(msecs),
                                 [] { return Pending().count == 0; });
}

}  // namespace tessivar
