#include "scene/TvxFlashPlayer.h"

#include <QAudioOutput>
#include <QGraphicsVideoItem>
#include <QMediaPlayer>

#include "scene/SceneLog.h"

namespace tessivar {

namespace {

// The URL comes from a downloaded catalogue, and the media player opens
// whatever its back-ends know: a local file, a camera, a network share. A
// movie is played from the web only.
bool IsWebMovie(const QUrl& url) {
  // QUrl keeps the scheme in lower case.
  const QString scheme = url.scheme();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

}  // namespace

TvxFlashPlayer::TvxFlashPlayer(QGraphicsItem* parent)
    : TvxControl(parent),
      FPlayer(new QMediaPlayer(this)),
      FAudio(new QAudioOutput(this)),
      FVideo(new QGraphicsVideoItem(this)) {
  FPlayer->setAudioOutput(FAudio);
  FPlayer->setVideoOutput(FVideo);
  FVideo->setAspectRatioMode(Qt::KeepAspectRatio);
  // A movie that cannot be played leaves the player stopped and empty.
  connect(FPlayer, &QMediaPlayer::errorOccurred, FPlayer, &QMediaPlayer::stop);
}

QUrl TvxFlashPlayer::Movie() const {
  return FPlayer->source();
}

void TvxFlashPlayer::SetMovie(const QUrl& url) {
  if (!url.isEmpty() && !IsWebMovie(url)) {
    qCWarning(lcScene).noquote() << "movie" << url.toDisplayString()
                                 << "refused: only http and https movies are played";
    FPlayer->setSource(QUrl());
    return;
  }
  FPlayer->setSource(url);
}

void TvxFlashPlayer::Play() {
  if (FEnabled && !FPlayer->source().isEmpty()) FPlayer->play();
}

void TvxFlashPlayer::Rewind() {
  FPlayer->setPosition(0);
}

bool TvxFlashPlayer::IsPlaying() const {
  return FPlayer->playbackState() == QMediaPlayer::PlayingState;
}

bool TvxFlashPlayer::HasError() const {
  return FPlayer->error() != QMediaPlayer::NoError ||
         FPlayer->mediaStatus() == QMediaPlayer::InvalidMedia;
}

void TvxFlashPlayer::SizeChanged() {
  FVideo->setSize(QSizeF(Width(), Height()));
}

}  // namespace tessivar
