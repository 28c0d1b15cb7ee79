#include "scene/ViewerPictureLoader.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>
#include <set>

#include "scene/SceneLog.h"

namespace tessivar {

// What the loader shares with its decodes, which may outlive it. Guarded by
// the mutex.
struct ViewerPictureLoader::Shared {
  std::mutex mutex;
  // Cleared before the loader goes, so no decode posts to a dead object.
  ViewerPictureLoader* receiver = nullptr;
  // Requests whose result is still wanted; a released one is skipped or dropped.
  std::set<quint64> wanted;
};

namespace {

// The viewer's own pool at normal priority: the strip's pool runs at idle
// priority behind up to a whole strip of thumbnails. Two threads: the chosen
// picture and a neighbour decode side by side. Kept for the life of the
// process like the strip's pool, so a decode may still end while it exits.
QThreadPool& ViewerDecodePool() {
  static QThreadPool* const pool = [] {
    auto* made = new QThreadPool;
    made->setMaxThreadCount(2);
    made->setThreadPriority(QThread::NormalPriority);
    return made;
  }();
  return *pool;
}

// A failed decode or one at the picture's own size does for any box.
bool DoesForAnyBox(const ViewerDecode& decode) {
  return decode.picture.isNull() || decode.picture.size() == decode.fullSize;
}

}  // namespace

ViewerPictureLoader::ViewerPictureLoader(QObject* parent)
    : QObject(parent), FShared(std::make_shared<Shared>()) {
  FShared->receiver = this;
}

ViewerPictureLoader::~ViewerPictureLoader() {
  const std::lock_guard lock(FShared->mutex);
  FShared->wanted.clear();
  FShared->receiver = nullptr;
}

bool ViewerPictureLoader::IsCurrent(const Entry& entry) {
  // One on its way is taken as current: its result carries the stamp it read.
  return !entry.result || entry.result->stamp == StampOfFile(entry.path);
}

void ViewerPictureLoader::Want(const QString& path, QSize box) {
  auto found = std::find_if(FFitted.begin(), FFitted.end(),
                            [&](const Entry& entry) { return entry.path == path; });
  if (found != FFitted.end()) {
    const bool forTheBox = found->box == box || (found->result && DoesForAnyBox(*found->result));
    Entry kept = std::move(*found);
    FFitted.erase(found);
    if (forTheBox && IsCurrent(kept)) {
      FFitted.push_back(std::move(kept));
      return;
    }
    Release(kept);
  }
  FFitted.push_back(Entry{path, box, 0, std::nullopt});
  Start(FFitted.back());
  while (static_cast<int>(FFitted.size()) > kFittedDecodesHeld) {
    Release(FFitted.front());
    FFitted.erase(FFitted.begin());
  }
}

void ViewerPictureLoader::WantFull(const QString& path) {
  if (FFull && FFull->path == path && IsCurrent(*FFull)) return;
  if (FFull) Release(*FFull);
  FFull = Entry{path, std::nullopt, 0, std::nullopt};
  Start(*FFull);
}

void ViewerPictureLoader::Start(Entry& entry) {
  entry.request = ++FLastRequest;
  {
    const std::lock_guard lock(FShared->mutex);
    FShared->wanted.insert(entry.request);
  }
  ViewerDecodePool().start(
      [shared = FShared, request = entry.request, path = entry.path, box = entry.box] {
        {
          const std::lock_guard lock(shared->mutex);
          if (!shared->wanted.contains(request)) return;
        }
        const ViewerDecode decode = DecodeViewerPicture(path, box);
        const std::lock_guard lock(shared->mutex);
        if (shared->receiver == nullptr || !shared->wanted.contains(request)) return;
        ViewerPictureLoader* receiver = shared->receiver;
        QMetaObject::invokeMethod(
            receiver, [receiver, request, decode] { receiver->Deliver(request, decode); },
            Qt::QueuedConnection);
      });
}

void ViewerPictureLoader::Release(const Entry& entry) {
  const std::lock_guard lock(FShared->mutex);
  FShared->wanted.erase(entry.request);
}

void ViewerPictureLoader::Deliver(quint64 request, const ViewerDecode& decode) {
  {
    const std::lock_guard lock(FShared->mutex);
    // Released after the decode had posted its result.
    if (FShared->wanted.erase(request) == 0) return;
  }
  Entry* entry = FFull && FFull->request == request ? &*FFull : nullptr;
  for (Entry& fitted : FFitted) {
    if (fitted.request == request) entry = &fitted;
  }
  if (entry == nullptr) return;
  if (!decode.failure.isEmpty()) qCInfo(lcScene).noquote() << decode.failure;
  entry->result = decode;
  emit Decoded(entry->path);
}

const ViewerPictureLoader::Entry* ViewerPictureLoader::FittedEntry(const QString& path) const {
  const auto found = std::find_if(FFitted.begin(), FFitted.end(),
                                  [&](const Entry& entry) { return entry.path == path; });
  return found == FFitted.end() ? nullptr : &*found;
}

std::optional<ViewerDecode> ViewerPictureLoader::CurrentResult(const Entry* entry) const {
  if (entry == nullptr || !entry->result || !IsCurrent(*entry)) return std::nullopt;
  return entry->result;
}

std::optional<ViewerDecode> ViewerPictureLoader::Fitted(const QString& path, QSize box) const {
  const Entry* entry = FittedEntry(path);
  if (entry == nullptr || !entry->result) return std::nullopt;
  if (entry->box != box && !DoesForAnyBox(*entry->result)) return std::nullopt;
  return CurrentResult(entry);
}

std::optional<ViewerDecode> ViewerPictureLoader::Full(const QString& path) const {
  if (!FFull || FFull->path != path) return std::nullopt;
  return CurrentResult(&*FFull);
}

bool ViewerPictureLoader::Decoding(const QString& path) const {
  const Entry* fitted = FittedEntry(path);
  return (fitted != nullptr && !fitted->result) || (FFull && FFull->path == path && !FFull->result);
}

void ViewerPictureLoader::KeepOnly(const QStringList& paths, const QString& fullPath) {
  std::erase_if(FFitted, [&](const Entry& entry) {
    if (paths.contains(entry.path)) return false;
    Release(entry);
    return true;
  });
  if (FFull && FFull->path != fullPath) {
    Release(*FFull);
    FFull.reset();
  }
}

qint64 ViewerPictureLoader::BytesHeld() const {
  qint64 bytes = 0;
  for (const Entry& entry : FFitted) {
    if (entry.result) bytes += entry.result->picture.sizeInBytes();
  }
  if (FFull && FFull->result) bytes += FFull->result->picture.sizeInBytes();
  return bytes;
}

}  // namespace tessivar
