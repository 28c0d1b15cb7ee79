#pragma once

#include <QImage>
#include <filesystem>

namespace tessivar {

// The picture at `path`, turned upright; a null image when it cannot be decoded.
QImage ReadPicture(const std::filesystem::path& path);

// Writes `picture` as a JPEG at `destination`, scaled down to fit a square of
// `side` pixels with its proportions kept. A picture already that small keeps
// its size; transparency goes onto white. False when it cannot be written.
bool WriteScaledJpeg(const QImage& picture, int side, const std::filesystem::path& destination);

}  // namespace tessivar
