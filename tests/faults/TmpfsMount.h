#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/ErrnoText.h"

namespace tessivar {

namespace faulttest {

// A small tmpfs mounted on an existing folder for one test, and detached
// when it goes. Mounting needs root (or the capability); Mounted() says
// whether it worked, Error() why not.
class TmpfsMount {
 public:
  TmpfsMount(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) error_ = platform::ErrnoText(errno);
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

  // Remounts it read-only; false when that is not permitted.
  bool MakeReadOnly() {
    return mounted_ &&
           ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string error_;
};

// True when no file can be created in the folder.
inline bool RefusesNewFiles(const std::filesystem::path& folder) {
  const std::string probe = (folder / "probe").string();
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(probe.c_str());
  return false;
}

}  // namespace faulttest

}  // namespace tessivar
