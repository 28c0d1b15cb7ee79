#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstddef>
#include <memory>

#include "scene/BackgroundDecodes.h"
#include "scene/SharedThumbnailCache.h"
#include "scene/ThumbnailsAhead.h"

namespace tessivar {

// Decodes pictures at thumbnail size on worker threads and hands each result
// back on the thread the loader lives in, so a long row of large pictures
// never stalls the window. Only the small decoded picture is kept. The
// decodes run on processor time nobody else wants; requests whose index is
// in the preferred range (the items in view) go first, and have threads of
// normal priority of their own besides, so a busy machine cannot hold them.
class TvxThumbnailLoader : public QObject {
  Q_OBJECT

 public:
  explicit TvxThumbnailLoader(QObject* parent = nullptr);
  // Requests still queued are skipped; running ones end first and deliver
  // nothing.
  ~TvxThumbnailLoader() override;

  // Decodes `path` scaled down to fit `box`, and with `enlarge` scaled up to
  // it too. Loaded(index, ...) follows unless CancelAll or Forget(index) comes
  // first; an unreadable file gives a null image. With `shared` the thumbnail
  // comes from the desktop's shared cache when it is there, and goes into it
  // when it had to be decoded.
  void Load(int index, const QString& path, const QSize& box, bool enlarge = false,
            SharedThumbnails shared = SharedThumbnails::Skip);
  // Forgets every request made so far: queued ones are skipped, results of
  // those already running are dropped.
  void CancelAll();
  // The same for the requests made so far with `index` only.
  void Forget(int index);
  // Requests still queued with an index in [first, last] go ahead of the
  // others, from now on; an empty range prefers none.
  void Prefer(int first, int last);

  // Decodes `paths` at `box` before they are asked for, in place of those
  // decoded ahead before (an empty list drops those). A Load of one of them
  // at that box, neither enlarged nor through the shared cache, takes that
  // thumbnail unless the file has changed since; CancelAll leaves them.
  void DecodeAhead(const QStringList& paths, const QSize& box);

  // Waits until no decode of any loader is queued or running; false when
  // that took longer than `msecs`.
  static bool WaitForDone(int msecs);

 signals:
  void Loaded(int index, const QImage& thumbnail);

 private:
  // What a decode's result is for: the request's number and its index.
  struct Ticket {
    quint64 serial = 0;
    int index = -1;
  };
  struct Requests;
  // Every request has a run on the idle pool; one in view has a run on the
  // pool for the items in view besides.
  enum Pool : std::size_t { IdlePool, InViewPool, PoolCount };

  // A run that decodes the first request in view, or with `inViewOnly`
  // false the first of all when none is in view.
  void StartRun(Pool pool, bool inViewOnly);
  void Deliver(const Ticket& ticket, const QImage& thumbnail);

  // Shared with the runs, which may outlive the loader past the join bound.
  std::shared_ptr<ThumbnailsAhead> FAhead;
  BackgroundDecodes<Requests, Ticket, QImage, PoolCount> FDecodes;
};

}  // namespace tessivar
