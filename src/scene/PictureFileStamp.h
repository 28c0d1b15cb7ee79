#pragma once

#include <QString>

#include <cstdint>
#include <ctime>
#include <optional>

namespace tessivar {

// What tells one version of a picture file from another. A picture
// downloaded anew is renamed into place (another inode); one written over in
// place has another size or modification time. Marking a cached file as used
// sets both of its times to one instant and leaves its content as it was.
struct PictureFileStamp {
  std::uintmax_t device = 0;
  std::uintmax_t inode = 0;
  std::intmax_t size = 0;
  std::timespec modified{};
  std::timespec accessed{};
};

// The file's stamp as it is now; nothing when it cannot be looked at, an
// empty one when it is no regular file (a pipe's times change with every
// write into it, and it has no versions to tell apart).
std::optional<PictureFileStamp> StampOfFile(const QString& path);

// Whether the file stamped `now` still holds what it held when `before` was
// taken. Two missing files count as the same.
bool SameVersion(const std::optional<PictureFileStamp>& before,
                 const std::optional<PictureFileStamp>& now);

}  // namespace tessivar
