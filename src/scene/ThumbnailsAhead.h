#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace tessivar {

// Thumbnails decoded before anyone asks for them: a category's cached
// pictures that will be in view, decoded while the picture schedule still
// pauses before it offers them. Whoever then wants one of them takes it from
// here instead of decoding it again, unless the file changed since it was
// read. Safe on any thread.
class ThumbnailsAhead {
 public:
  // What makes a thumbnail of a file (run on the pool's threads, and on the
  // taker's for one not started yet).
  using Decode = std::function<QImage(const QString& path, const QSize& box)>;

  ThumbnailsAhead(Decode decode, int threads);
  // Decodes queued are skipped; running ones end first, within
  // kDecodeJoinBound.
  ~ThumbnailsAhead();
  ThumbnailsAhead(const ThumbnailsAhead&) = delete;
  ThumbnailsAhead& operator=(const ThumbnailsAhead&) = delete;

  // Decodes `paths` at `box`, in their order, in place of everything asked
  // for before (an empty list just drops that).
  void Start(const QStringList& paths, const QSize& box);

  // The thumbnail of `path` at `box` decoded ahead: waited for while it is
  // being decoded, decoded here when its turn has not come yet. Nothing when
  // it was not asked for at that box, was dropped meanwhile, or the file has
  // changed since it was read.
  std::optional<QImage> Take(const QString& path, const QSize& box);
  // The same when its decode has ended already; nothing while it has not,
  // and it is neither waited for nor decoded here.
  std::optional<QImage> TakeIfDecoded(const QString& path, const QSize& box);

 private:
  struct Shared;
  struct Batch;

  enum class Unfinished { WaitOrDecode, Skip };
  std::optional<QImage> TakeEntry(const QString& path, const QSize& box, Unfinished unfinished);

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<QThreadPool> pool_;
};

}  // namespace tessivar
