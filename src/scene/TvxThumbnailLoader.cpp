#include "scene/TvxThumbnailLoader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>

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
#include "scene/JpegIccProfile.h"
#include "scene/JpegThumbnailDecode.h"
#include "scene/SharedThumbnailCache.h"
#include "scene/SrgbConversion.h"

namespace tessivar {

namespace {

// Decodes queued or running, over every loader.
struct PendingDecodes {
  std::mutex mutex;
  std::condition_variable none;
  int count = 0;
};

PendingDecodes& Pending() {
  static PendingDecodes pending;
  return pending;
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

}  // namespace

// The loader's requests, shared with its decodes under their lock.
struct TvxThumbnailLoader::Requests {
  struct Request {
    Ticket ticket;
    QString path;
    QSize box;
    bool enlarge = false;
    SharedThumbnails shared = SharedThumbnails::Skip;
    std::unique_ptr<PendingDecode> pending;
  };

  // Whether the result of the request with `ticket` is still wanted.
  bool Wanted(const Ticket& ticket) const {
    const auto forgotten = firstWantedOf.find(ticket.index);
    return ticket.serial >= firstWanted &&
           (forgotten == firstWantedOf.end() || ticket.serial >= forgotten->second);
  }

  void ForgetAll() {
    firstWanted = nextSerial;
    firstWantedOf.clear();
    queue.clear();
  }

  bool Preferred(int index) const { return index >= preferredFirst && index <= preferredLast; }

  // The first request in view, or with `inViewOnly` false the first of all
  // when none is in view, taken off the queue; nothing when there is none.
  std::optional<Request> TakeNext(bool inViewOnly) {
    auto next = std::find_if(queue.begin(), queue.end(),
                             [&](const Request& queued) { return Preferred(queued.ticket.index); });
    if (next == queue.end() && !inViewOnly) next = queue.begin();
    if (next == queue.end()) return std::nullopt;
    Request taken = std::move(*next);
    queue.erase(next);
    return taken;
  }

  // Requests are numbered as they come; those numbered below firstWanted, or
  // below their index's entry in firstWantedOf, were cancelled.
  quint64 nextSerial = 0;
  quint64 firstWanted = 0;
  std::unordered_map<int, quint64> firstWantedOf;
  std::deque<Request> queue;
  int preferredFirst = 0;
  int preferredLast = -1;
};

namespace {

// Room for the start-of-image marker and two segments of the largest size:
// the Exif one may come after a JFIF one.
constexpr qint64 kExifHeadBytes = 2 + 2 * (2 + 0xFFFF);
// A screenful decoded ahead needs no more: each decode holds its whole file.
constexpr int kAheadThreads = 4;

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
  const QSize fitted = FittedSize(shown, box, /*enlarge=*/true);
  if (shown.width() < fitted.width() || shown.height() < fitted.height()) return QImage();
  // Scaled while decoding, so a thumbnail that lies about its size costs
  // no more than the box.
  reader.setScaledSize(onItsSide ? fitted.transposed() : fitted);
  QImage thumbnail = reader.read();
  if (thumbnail.isNull()) return QImage();
  return TurnedUpright(std::move(thumbnail), found->transformation);
}

QImage DecodeThumbnail(const QString& path, const QSize& box, bool enlarge) {
  // The image readers share one lock while they look at a file's first bytes:
  // reading the file beforehand keeps a slow disk from holding up every other
  // decode, the viewer's own among them.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QImage();
  QByteArray bytes = file.read(kExifHeadBytes);
  if (QImage fromExif = ExifThumbnailFitted(bytes, box); !fromExif.isNull()) {
    // The thumbnail is stored in the picture's colours, which the picture's
    // profile describes; one lying past the first bytes is read on to.
    std::optional<QByteArray> profile = JpegIccProfile(bytes);
    if (!profile) profile = JpegIccProfile(bytes.append(file.readAll()));
    ConvertToSrgb(fromExif, profile.value_or(QByteArray()));
    return fromExif;
  }
  bytes.append(file.readAll());
  if (QImage fast = DecodeJpegThumbnail(bytes, box, enlarge); !fast.isNull()) return fast;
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

// The shared cache's thumbnail when it holds one up to date; else the
// picture decoded at the cache's size, kept there for the next time.
QImage SharedOrDecodedThumbnail(const QString& path, const QSize& box, bool enlarge) {
  const std::optional<SharedThumbnailEntry> entry = SharedThumbnailEntryFor(path, box);
  if (!entry) return DecodeThumbnail(path, box, enlarge);
  QImage thumbnail = ReadSharedThumbnail(*entry);
  if (thumbnail.isNull()) {
    thumbnail = DecodeThumbnail(path, entry->Box(), /*enlarge=*/false);
    WriteSharedThumbnail(*entry, thumbnail);
  }
  return FitImage(thumbnail, box, enlarge);
}

}  // namespace

// The idle pool has at least two threads, so one slow file cannot hold up
// the rest. They run only on processor time nobody else wants (idle
// scheduling): the window and the picture downloads come first, and a lower
// but still normal priority was not enough to keep the decodes from slowing
// the downloads by a third. The decodes of what is in view run on a pool of
// their own at the window's priority besides: on a busy machine the idle
// threads could leave the items in view empty for as long as it stays busy.
// Only a screenful goes that way at a time.
TvxThumbnailLoader::TvxThumbnailLoader(QObject* parent)
    : QObject(parent),
      FAhead(std::make_shared<ThumbnailsAhead>(
          [](const QString& path, const QSize& box) {
            return DecodeThumbnail(path, box, /*enlarge=*/false);
          },
          std::clamp(QThread::idealThreadCount(), 2, kAheadThreads))),
      FDecodes(
          *this,
          [this](const Ticket& ticket, const QImage& thumbnail) { Deliver(ticket, thumbnail); },
          {{{std::max(2, QThread::idealThreadCount()), QThread::IdlePriority},
            {2, QThread::InheritPriority}}}) {}

TvxThumbnailLoader::~TvxThumbnailLoader() = default;

void TvxThumbnailLoader::Load(int index, const QString& path, const QSize& box, bool enlarge,
                              SharedThumbnails shared) {
  // One decoded ahead comes straight back: a run of the idle pool could wait
  // long for a turn on a busy machine.
  if (shared == SharedThumbnails::Skip && !enlarge) {
    if (std::optional<QImage> early = FAhead->TakeIfDecoded(path, box)) {
      const Ticket ticket = FDecodes.WithState([&](Requests& requests) {
        return Ticket{requests.nextSerial++, index};
      });
      FDecodes.HandBack(ticket, *std::move(early));
      return;
    }
  }
  const bool inView = FDecodes.WithState([&](Requests& requests) {
    requests.queue.push_back({{requests.nextSerial++, index},
                              path,
                              box,
                              enlarge,
                              shared,
                              std::make_unique<PendingDecode>()});
    return requests.Preferred(index);
  });
  // Each run decodes whichever request comes first by then, not this one:
  // there is an idle run for every request, and one more in view for one in
  // view (the idle run it leaves with nothing to do just ends).
  StartRun(IdlePool, /*inViewOnly=*/false);
  if (inView) StartRun(InViewPool, /*inViewOnly=*/true);
}

void TvxThumbnailLoader::StartRun(Pool pool, bool inViewOnly) {
  FDecodes.Start(
      pool, [inViewOnly](Requests& requests) { return requests.TakeNext(inViewOnly); },
      [ahead = FAhead](const Requests::Request& request) {
        if (request.shared == SharedThumbnails::Use)
          return SharedOrDecodedThumbnail(request.path, request.box, request.enlarge);
        if (!request.enlarge) {
          if (std::optional<QImage> early = ahead->Take(request.path, request.box)) return *early;
        }
        return DecodeThumbnail(request.path, request.box, request.enlarge);
      });
}

void TvxThumbnailLoader::DecodeAhead(const QStringList& paths, const QSize& box) {
  FAhead->Start(paths, box);
}

void TvxThumbnailLoader::CancelAll() {
  FDecodes.WithState([](Requests& requests) { requests.ForgetAll(); });
}

void TvxThumbnailLoader::Forget(int index) {
  FDecodes.WithState([index](Requests& requests) {
    requests.firstWantedOf[index] = requests.nextSerial;
    std::erase_if(requests.queue, [index](const Requests::Request& queued) {
      return queued.ticket.index == index;
    });
  });
}

void TvxThumbnailLoader::Prefer(int first, int last) {
  const std::ptrdiff_t nowInView = FDecodes.WithState([&](Requests& requests) {
    requests.preferredFirst = first;
    requests.preferredLast = last;
    return std::count_if(
        requests.queue.begin(), requests.queue.end(),
        [&](const Requests::Request& queued) { return requests.Preferred(queued.ticket.index); });
  });
  for (std::ptrdiff_t n = 0; n < nowInView; ++n) StartRun(InViewPool, /*inViewOnly=*/true);
}

void TvxThumbnailLoader::Deliver(const Ticket& ticket, const QImage& thumbnail) {
  emit Loaded(ticket.index, thumbnail);
}

// Over every loader, so a caller needs none at hand.
bool TvxThumbnailLoader::WaitForDone(int msecs) {
  std::unique_lock lock(Pending().mutex);
  return Pending().none.wait_for(lock, std::chrono::milliseconds(msecs),
                                 [] { return Pending().count == 0; });
}

}  // namespace tessivar
