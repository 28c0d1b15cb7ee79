/*
 * Reads a file into memory in 64 KiB pieces, and replaces one by filling a temporary sibling and
 * renaming it. The sibling lies in the same folder because a rename cannot cross file systems.
 * Failures come back in the result, with no partial contents from a read.
 */
#include "platform/WholeFile.h"

#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// A fresh name beside `path`; O_EXCL on creation settles any collision.
std::string TemporaryNameFor(const std::string& path) {
  // The process id separates processes and the atomic counter separates threads and calls within
  // one.
  static std::atomic<unsigned> counter{0};
  return path + ".~" + std::to_string(::getpid()) + "." + std::to_string(++counter);
}

}  // namespace

WholeFileRead ReadWholeFile(const std::string& path) {
  WholeFileRead result;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) {
    result.outcome = (errno == ENOENT || errno == ENOTDIR) ? WholeFileRead::Outcome::Missing
                                                           : WholeFileRead::Outcome::Failed;
    return result;
  }
  char buffer[65536];
  for (;;) {
    const long got = ReadUpTo(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      result.outcome = WholeFileRead::Outcome::Failed;
      result.contents.clear();
      return result;
    }
    result.contents.append(buffer, static_cast<std::size_t>(got));
    // A file of exactly 65536 bytes takes a second round, which gets 0 bytes and ends here.
    if (static_cast<std::size_t>(got) < sizeof buffer) break;  // end of file
  }
  result.outcome = WholeFileRead::Outcome::Read;
  return result;
}

bool ReplaceWholeFile(const std::string& path, std::string_view contents) {
  std::string temporary;
  FileDescriptor file;
  for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
    temporary = TemporaryNameFor(path);
    file = FileDescriptor(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    // Only a name already taken is worth another try; other errors would meet the next name too.
    if (!file.IsOpen() && errno != EEXIST) return false;
  }
  if (!file.IsOpen()) return false;

  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    ::fchmod(file.Get(), old.st_mode & 07777);  // a failure leaves the default mode: no harm

  // The order matters: the data is flushed to disk before the rename makes it visible under the
  // real name. The first failing step skips the rest, so the old file stays in place.
  bool done = WriteAll(file.Get(), contents.data(), contents.size()) && ::fsync(file.Get()) == 0 &&
              file.Close() && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!done) ::unlink(temporary.c_str());
  return done;
}

}  // namespace platform
