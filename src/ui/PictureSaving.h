#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace tessivar {

// `path` with ".suffix" added when its file name has no extension of its own.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

// The format the bytes of `file` are in, as the image readers name it
// ("jpeg", "png"...); "" when they read none.
QString PictureFormatOf(const QString& file);
// Whether a file named with `suffix` holds pictures in `format` ("jpg" and
// "jpeg" are one, as are "tif" and "tiff").
bool SuffixIsFormat(const QString& suffix, const QString& format);
// The usual extension of a format's files: "jpg" for "jpeg".
QString SuffixOfFormat(const QString& format);

// The save dialog's filter ("desc|patterns" pairs): the picture's own type
// first, then the common types the image writers can write.
QString SaveFilterFor(const QString& ownSuffix);
// The name the save dialog suggests: the caption, else the name of the
// picture's file, made a plain file name, with `suffix`.
QString SuggestedSaveName(const QString& caption, const QString& file, const QString& suffix);

// Writes the picture to `path` in the format its extension names, lossy
// formats at high quality. The file is written beside its target and renamed
// over it only when complete, so a failure leaves neither a partial file nor
// a damaged earlier one. Answers why it failed, or nothing on success.
std::optional<QString> SavePicture(const QImage& picture, const QString& path);
// The same for a copy of the picture file `source` as it is, byte for byte.
std::optional<QString> SavePictureFile(const QString& source, const QString& path);

}  // namespace tessivar
