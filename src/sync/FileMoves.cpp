#include "sync/FileMoves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/FileDescriptor.h"

namespace tessivar {

namespace {

// Any directory entry counts, a folder or a dangling link included: it still
// holds the name.
bool NameExists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// Waits until the file's data is on the disk. Without it a power cut soon
// after the rename could leave the destination's name on blocks that were
// never written: neither the old file nor the new one.
bool FlushToDisk(const std::string& path) {
  const platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return file.IsOpen() && ::fsync(file.Get()) == 0;
}

}  // namespace

// The attempts follow each other without a pause: on this system a delete or
// rename that fails does so for a lasting reason (a folder, permissions), so
// waiting would only put off giving up. Repeating still covers a file that
// someone re-creates under the name meanwhile.
bool DeleteUntilGone(const std::string& path) {
  for (int attempt = 0; attempt < kMoveTries; ++attempt) {
    if (!NameExists(path)) return true;
    ::unlink(path.c_str());  // the loop's own check tells whether it worked
  }
  return !NameExists(path);
}

bool RenameUntilMoved(const std::string& from, const std::string& to) {
  for (int attempt = 0; attempt < kMoveTries; ++attempt) {
    if (std::rename(from.c_str(), to.c_str()) == 0 && !NameExists(from)) return true;
    if (!NameExists(from)) return false;  // nothing (left) to move
  }
  return false;
}

// The folder is not flushed after the rename: a power cut before its entry
// reaches the disk brings back the old file, which is still whole.
bool ReplaceAtomically(const std::string& temporary, const std::string& destination,
                       Durability durability) {
  if (durability == Durability::Flushed && !FlushToDisk(temporary)) return false;
  return std::rename(temporary.c_str(), destination.c_str()) == 0;
}

}  // namespace tessivar
