#include "ScaledPicture.h"

#include <QImageReader>
#include <QPainter>
#include <QString>

namespace tessivar {

namespace {

constexpr int kJpegQuality = 85;

QString QtPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

QImage ReadPicture(const std::filesystem::path& path) {
  QImageReader reader(QtPath(path));
  // Camera pictures carry their rotation in their metadata.
  reader.setAutoTransform(true);
  return reader.read();
}

bool WriteScaledJpeg(const QImage& picture, int side, const std::filesystem::path& destination) {
  const QImage scaled =
      picture.width() > side || picture.height() > side
          ? picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
          : picture;
  // JPEG has no alpha channel: compose onto white rather than let it turn black.
  QImage opaque(scaled.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  {
    QPainter painter(&opaque);
    painter.drawImage(0, 0, scaled);
  }
  return opaque.save(QtPath(destination), "JPEG", kJpegQuality);
}

}  // namespace tessivar
