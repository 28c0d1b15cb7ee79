#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {

std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return runtime;
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  return error ? "/tmp" : temporary.string();
}

std::string PathBesideLock(const std::string& name, const char* extension) {
  return LockFolder() + "/" + name + "." + std::to_string(::getuid()) + extension;
}

}  // namespace

std::string SingleInstance::SocketPath(const std::string& name) {
  return PathBesideLock(name, ".socket");
}

std::unique_ptr<SingleInstance> SingleInstance::Acquire(const std::string& name) {
  const std::string path = PathBesideLock(name, ".lock");
  // Close-on-exec: a program we start must not keep the lock after we end.
  // No-follow: in a shared temporary folder the name could be a planted link.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Without a lock file there is no way to tell whether a copy runs; like a
  // failed mutex, that does not keep this one from running.
  if (fd < 0) return std::unique_ptr<SingleInstance>(new SingleInstance(-1));
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SingleInstance>(new SingleInstance(fd));
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
