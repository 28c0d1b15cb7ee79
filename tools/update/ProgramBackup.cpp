#include "ProgramBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "SystemError.h"
#include "platform/FileDescriptor.h"

namespace tessivar {

namespace {

// Calls `make` with fresh hidden names beside `target` (".NAME.PID.N") until
// it makes one that was not taken, and answers that name; nothing when `make`
// failed for another reason, which errno then gives.
std::optional<std::string> MakeUnderFreshName(const std::string& target,
                                              const std::function<bool(const std::string&)>& make) {
  const std::filesystem::path path(target);
  const std::string stem = (path.parent_path() / ("." + path.filename().string() + "." +
                                                  std::to_string(::getpid()) + "."))
                               .string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(attempt);
    if (make(name)) return name;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

bool CopyContents(int from, int to) {
  char buffer[65536];
  for (;;) {
    const long got = platform::ReadUpTo(from, buffer, sizeof buffer);
    if (got < 0 || !platform::WriteAll(to, buffer, static_cast<std::size_t>(got))) return false;
    if (static_cast<std::size_t>(got) < sizeof buffer) return true;  // end of file
  }
}

// A copy of `program` on disk under a fresh name beside `backup`, with the
// program's mode; the copy's name.
std::string CopyBeside(const std::string& program, const std::string& backup) {
  const platform::FileDescriptor source(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (!source.IsOpen() || ::fstat(source.Get(), &status) != 0)
    throw SystemError("cannot read ", program);
  platform::FileDescriptor copy;
  const std::optional<std::string> name =
      MakeUnderFreshName(backup, [&copy](const std::string& candidate) {
        copy = platform::FileDescriptor(
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        return copy.IsOpen();
      });
  if (!name) throw SystemError("cannot create a copy of ", program, " beside ", backup);
  // fchmod rather than open's mode, which the umask would cut down.
  if (!CopyContents(source.Get(), copy.Get()) ||
      ::fchmod(copy.Get(), status.st_mode & 07777) != 0 || ::fsync(copy.Get()) != 0 ||
      !copy.Close()) {
    const std::runtime_error error = SystemError("cannot copy ", program, " to ", *name);
    ::unlink(name->c_str());
    throw error;
  }
  return *name;
}

}  // namespace

void KeepBackup(const std::string& program, const std::string& backup) {
  std::optional<std::string> temporary =
      MakeUnderFreshName(backup, [&program](const std::string& candidate) {
        return ::link(program.c_str(), candidate.c_str()) == 0;
      });
  if (!temporary) temporary = CopyBeside(program, backup);
  if (::rename(temporary->c_str(), backup.c_str()) != 0) {
    const std::runtime_error error = SystemError("cannot keep ", program, " as ", backup);
    ::unlink(temporary->c_str());
    throw error;
  }
}

}  // namespace tessivar
