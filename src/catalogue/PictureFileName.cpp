/*
 * Judges a name by the text after its last dot alone: "a.tar.PNG" passes, "png" and "a." do not;
 * the file's content is never read.
 */
#include "catalogue/PictureFileName.h"

#include <algorithm>
#include <string>

#include "platform/FileNameCase.h"

namespace tessivar {

bool HasPictureExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension(name.substr(dot + 1));
  return std::ranges::any_of(kPictureExtensions, [&](std::string_view known) {
    return platform::EqualIgnoringCase(extension, std::string(known));
  });
}

}  // namespace tessivar
