#include "scene/TvxFlashPlayer.h"

#include <QAudioOutput>
#include <QGraphicsVideoItem>
#include <QMediaPlayer>

namespace tessivar {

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
