#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QImageIOHandler>

#include <optional>

namespace tessivar {

// The small JPEG a camera stores in a picture's Exif segment, with the
// orientation the picture is tagged with (the thumbnail is stored the same
// way round as the picture).
struct ExifThumbnail {
  QByteArray jpeg;
  QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
};

// Looks for the Exif thumbnail in the first bytes of a JPEG file. The file
// comes from outside: every length and offset is checked against the segment
// it lies in, and nothing found broken or missing gives nullopt.
std::optional<ExifThumbnail> FindExifThumbnail(const QByteArray& head);

// The orientation the Exif segment in the first bytes of a JPEG file tags
// the picture with; none when there is no such segment or it is broken.
QImageIOHandler::Transformations ExifOrientation(QByteArrayView head);

// `picture`, decoded as stored, turned upright as `turn` says.
QImage TurnedUpright(QImage picture, QImageIOHandler::Transformations turn);

}  // namespace tessivar
