/*
 * Keeps a bounded list of pictures decoded to fit a box, the latest wanted last, and at most one
 * at full size. Want, Refit and WantFull set up entries, and Start gives each a fresh number,
 * notes it as wanted and queues the decode. Release withdraws the number, so a decode no longer
 * needed is skipped or its result dropped. Deliver finds the entry by that number, stores the
 * result and emits Decoded; the getters hand a result out only while the file on disk still
 * matches its stamp.
 */
#include "scene/ViewerPictureLoader.h"

#include <QThread>

#include <algorithm>
#include <optional>
#include <set>

#include "scene/SceneLog.h"

namespace tessivar {

// The requests whose results are still wanted, shared with the decodes under
// their lock; a released one is skipped or dropped.
struct ViewerPictureLoader::Requests {
  // What a run decodes.
  struct Job {
    quint64 ticket = 0;
    QString path;
    // Empty for a decode at full size.
    std::optional<QSize> box;
  };

  bool Wanted(quint64 request) const { return wanted.contains(request); }
  void ForgetAll() { wanted.clear(); }

  // Deliver leaves a number in here; Release takes it out.
  std::set<quint64> wanted;
};

namespace {

// A failed decode or one at the picture's own size does for any box.
bool DoesForAnyBox(const ViewerDecode& decode) {
  // Fitting never enlarges, so a 300x200 picture decoded for an 800x600 box stays 300x200 and a
  // larger box would give the same.
  return decode.picture.isNull() || decode.picture.size() == decode.fullSize;
}

}  // namespace

// The viewer's own pool at normal priority: the strip's pool runs at idle
// priority behind up to a whole strip of thumbnails. Two threads: the chosen
// picture and a neighbour decode side by side.
ViewerPictureLoader::ViewerPictureLoader(QObject* parent)
    : QObject(parent),
      FDecodes(*this,
               [this](quint64 request, const ViewerDecode& decode) { Deliver(request, decode); },
               {{{2, QThread::NormalPriority}}}) {}

ViewerPictureLoader::~ViewerPictureLoader() = default;

bool ViewerPictureLoader::IsCurrent(const Entry& entry) {
  // One on its way is taken as current: its result carries the stamp it read.
  return !entry.result || SameVersion(entry.result->stamp, StampOfFile(entry.path));
}

void ViewerPictureLoader::Want(const QString& path, QSize box) {
  auto found = std::find_if(FFitted.begin(), FFitted.end(),
                            [&](const Entry& entry) { return entry.path == path; });
  if (found != FFitted.end()) {
    // Worked out before the entry is moved from. A decode still running counts only when it was
    // started for this very box.
    const bool forTheBox = found->box == box || (found->result && DoesForAnyBox(*found->result));
    Entry kept = std::move(*found);
    FFitted.erase(found);
    if (forTheBox && IsCurrent(kept)) {
      // Back at the end of the list, it is the last to be dropped.
      FFitted.push_back(std::move(kept));
      return;
    }
    Release(kept);
  }
  FFitted.push_back(Entry{path, box, 0, std::nullopt});
  Start(FFitted.back());
  // Drops from the front, the entry wanted longest ago; the one just added is at the back.
  while (static_cast<int>(FFitted.size()) > kFittedDecodesHeld) {
    Release(FFitted.front());
    FFitted.erase(FFitted.begin());
  }
}

void ViewerPictureLoader::Refit(QSize box) {
  // Newest first, so the picture wanted last is queued ahead of the older ones.
  for (auto entry = FFitted.rbegin(); entry != FFitted.rend(); ++entry) {
    if (entry->box == box || (entry->result && DoesForAnyBox(*entry->result))) continue;
    Release(*entry);
    entry->box = box;
    // With no result the entry counts as decoding again, and Fitted cannot return the old size for
    // the new box.
    entry->result.reset();
    Start(*entry);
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
  // Noted before the run is queued; otherwise the run could find its number missing and skip the
  // decode.
  FDecodes.WithState([&](Requests& requests) { requests.wanted.insert(entry.request); });
  FDecodes.Start(
      0,
      [job = Requests::Job{entry.request, entry.path, entry.box}](
          const Requests& requests) -> std::optional<Requests::Job> {
        // Asked when the run gets its turn, so a request released while queued costs no decode.
        // The job is a copy, and later changes to the entry do not reach it.
        if (!requests.Wanted(job.ticket)) return std::nullopt;
        return job;
      },
      [](const Requests::Job& job) { return DecodeViewerPicture(job.path, job.box); });
}

void ViewerPictureLoader::Release(const Entry& entry) {
  FDecodes.WithState([&](Requests& requests) { requests.wanted.erase(entry.request); });
}

void ViewerPictureLoader::Deliver(quint64 request, const ViewerDecode& decode) {
  Entry* entry = FFull && FFull->request == request ? &*FFull : nullptr;
  for (Entry& fitted : FFitted) {
    if (fitted.request == request) entry = &fitted;
  }
  // The entry was dropped or started again under a newer number while this decode ran.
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
  // A file changed since its decode gives nothing, though the old result stays held until the
  // picture is wanted again or dropped.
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
  // True when either the fitted or the full decode of the path is still awaited.
  return (fitted != nullptr && !fitted->result) || (FFull && FFull->path == path && !FFull->result);
}

void ViewerPictureLoader::KeepOnly(const QStringList& paths, const QString& fullPath) {
  std::erase_if(FFitted, [&](const Entry& entry) {
    if (paths.contains(entry.path)) return false;
    // Released before it is erased, or its decode would go on being wanted with no entry to
    // receive it.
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
    // Entries still decoding add nothing, and a failed one adds 0 through its null picture.
    if (entry.result) bytes += entry.result->picture.sizeInBytes();
  }
  if (FFull && FFull->result) bytes += FFull->result->picture.sizeInBytes();
  return bytes;
}

}  // namespace tessivar
