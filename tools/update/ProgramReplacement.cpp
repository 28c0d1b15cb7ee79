#include "ProgramReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "ProgramBackup.h"
#include "SystemError.h"
#include "platform/FileDescriptor.h"

namespace tessivar {

namespace {

// The mode of a program: everyone may run it, only its owner change it.
constexpr mode_t kProgramMode = 0755;

// Whether there is a program to keep; throws when something other than a
// program stands in its place.
bool ProgramExists(const std::string& program) {
  struct stat status {};
  if (::lstat(program.c_str(), &status) != 0) {
    if (errno == ENOENT) return false;
    throw SystemError("cannot examine ", program);
  }
  if (S_ISDIR(status.st_mode))
    throw std::runtime_error(program + " is a folder, not a program; nothing replaced");
  return true;
}

}  // namespace

void ReplaceProgram(const std::string& program, const std::string& newFile) {
  // Not followed if it is a link: what becomes the program is the downloaded
  // file itself.
  const platform::FileDescriptor file(::open(newFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0)
    throw SystemError("cannot open ", newFile);
  if (!S_ISREG(status.st_mode)) throw std::runtime_error(newFile + " is not a regular file");
  // On disk before it takes the program's name: a crash must not leave a
  // program with only part of its bytes.
  if (::fsync(file.Get()) != 0) throw SystemError("cannot write ", newFile, " to disk");

  if (ProgramExists(program)) KeepBackup(program, program + ".old");
  if (::fchmod(file.Get(), kProgramMode) != 0)
    throw SystemError("cannot make ", newFile, " runnable");
  if (::rename(newFile.c_str(), program.c_str()) != 0)
    throw SystemError("cannot rename ", newFile, " to ", program);
}

}  // namespace tessivar
