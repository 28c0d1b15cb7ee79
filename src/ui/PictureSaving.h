#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace tessivar {

// `path` with ".suffix" added when its file name has no extension of its own.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

// Writes the picture to `path` in the format its extension names. The file
// is written beside its target and renamed over it only when complete, so a
// failure leaves neither a partial file nor a damaged earlier one. Answers
// why it failed, or nothing on success.
std::optional<QString> SavePicture(const QImage& picture, const QString& path);

}  // namespace tessivar
