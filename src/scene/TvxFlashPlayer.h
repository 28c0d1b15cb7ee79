#pragma once

#include <QUrl>

#include "scene/TvxControl.h"

class QGraphicsVideoItem;
class QMediaPlayer;
class QAudioOutput;

namespace tessivar {

// The movie layer: plays the movie at a URL inside the control. A URL that
// cannot be played leaves the control empty; nothing is reported. Only http
// and https URLs reach the media player: any other is logged and left
// unloaded, as a movie that cannot be played.
class TvxFlashPlayer : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxFlashPlayer(QGraphicsItem* parent = nullptr);

  QUrl Movie() const;
  // An empty URL unloads the movie.
  void SetMovie(const QUrl& url);
  // A disabled player does not start playing.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled) { FEnabled = enabled; }
  void Play();
  void Rewind();

  bool IsPlaying() const;
  // The movie could not be loaded or played.
  bool HasError() const;

 protected:
  void SizeChanged() override;

 private:
  // All three are owned by this control (as Qt children or child item).
  QMediaPlayer* FPlayer;
  QAudioOutput* FAudio;
  QGraphicsVideoItem* FVideo;
  bool FEnabled = true;
};

}  // namespace tessivar
