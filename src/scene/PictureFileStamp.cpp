/*
 * Stamps a file with its identity, size and times, and compares two stamps to tell whether its
 * content is still the same.
 */
#include "scene/PictureFileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace tessivar {

namespace {

bool SameTime(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::optional<PictureFileStamp> StampOfFile(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
  if (!S_ISREG(status.st_mode)) return PictureFileStamp{};
  return PictureFileStamp{.device = status.st_dev,
                          .inode = status.st_ino,
                          .size = status.st_size,
                          .modified = status.st_mtim,
                          .accessed = status.st_atim};
}

bool SameVersion(const std::optional<PictureFileStamp>& before,
                 const std::optional<PictureFileStamp>& now) {
  // A file that appeared or vanished between the stamps counts as changed.
  if (!now || !before) return !now && !before;
  if (now->device != before->device || now->inode != before->inode || now->size != before->size)
    return false;
  // A new modification time is accepted when it equals the access time to the nanosecond, which is
  // how a mark of use looks.
  return SameTime(now->modified, before->modified) || SameTime(now->modified, now->accessed);
}

}  // namespace tessivar
