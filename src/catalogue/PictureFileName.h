#pragma once

#include <array>
#include <string_view>

namespace tessivar {

// The extensions (lower case, without the dot) of the picture types the
// window's image reader decodes with the plug-ins the program is installed
// with. A test of the window checks each against the reader's own list.
inline constexpr std::array<std::string_view, 8> kPictureExtensions = {
    "bmp", "gif", "jpeg", "jpg", "png", "tif", "tiff", "webp"};

// True when `name` ends in "." and one of kPictureExtensions, in any case.
bool HasPictureExtension(std::string_view name);

}  // namespace tessivar
