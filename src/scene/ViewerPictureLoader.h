#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "scene/BackgroundDecodes.h"
#include "scene/ViewerPictureDecode.h"

namespace tessivar {

// Decodes the viewer's pictures on worker threads of normal priority (a pool
// of their own, so the strip's thumbnails never queue ahead of them) and
// keeps the decodes, each for the version of the file it was made from: a
// file replaced under the same name is decoded afresh. Results come back on
// the thread the loader lives in.
class ViewerPictureLoader : public QObject {
  Q_OBJECT

 public:
  // The memory the decodes may take: this many decodes fitted to the screen
  // (the picture shown and one on each side), plus one full-resolution decode
  // for the picture zoomed past its fitted one.
  static constexpr int kFittedDecodesHeld = 3;

  explicit ViewerPictureLoader(QObject* parent = nullptr);
  // Decodes still queued are skipped; running ones end first and deliver
  // nothing.
  ~ViewerPictureLoader() override;

  // Starts decoding `path` fitted to `box` unless a decode of the file as it
  // is now, fitted to that box, is held or on its way. Past the budget the
  // decode wanted least recently goes.
  void Want(const QString& path, QSize box);
  // The same at full resolution; only the last one wanted is held.
  void WantFull(const QString& path);

  // The finished decode of the file as it is now, fitted to `box` (a picture
  // decoded at its own size does for any box); its picture is null when the
  // file could not be read as one. Nothing while it is on its way.
  std::optional<ViewerDecode> Fitted(const QString& path, QSize box) const;
  std::optional<ViewerDecode> Full(const QString& path) const;
  // Whether a decode of `path`, of any size, is queued or running.
  bool Decoding(const QString& path) const;

  // Decodes again, fitted to `box`, each fitted decode held or on its way
  // that was made for another box (one at its picture's own size does for
  // any), the most recently wanted first: after the viewer changed size the
  // pictures around the one shown are ready for it once more.
  void Refit(QSize box);
  // Releases the fitted decodes of files not in `paths`, and the full one
  // unless it is of `fullPath`; those on their way deliver nothing.
  void KeepOnly(const QStringList& paths, const QString& fullPath);
  // The bytes of the decoded pictures held.
  qint64 BytesHeld() const;

 signals:
  // A decode of `path` has ended, as a picture or not.
  void Decoded(const QString& path);

 private:
  struct Entry {
    QString path;
    std::optional<QSize> box;  // none for a full-resolution decode
    quint64 request = 0;
    std::optional<ViewerDecode> result;  // none while on its way
  };
  struct Requests;

  void Start(Entry& entry);
  void Release(const Entry& entry);
  void Deliver(quint64 request, const ViewerDecode& decode);
  static bool IsCurrent(const Entry& entry);
  std::optional<ViewerDecode> CurrentResult(const Entry* entry) const;
  const Entry* FittedEntry(const QString& path) const;

  // Least recently wanted first.
  std::vector<Entry> FFitted;
  std::optional<Entry> FFull;
  quint64 FLastRequest = 0;
  // A decode's ticket is its entry's request number.
  BackgroundDecodes<Requests, quint64, ViewerDecode> FDecodes;
};

}  // namespace tessivar
