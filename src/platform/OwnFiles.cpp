#include "platform/OwnFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// The path without its trailing "/", so that a symlink is seen as one.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

FileDescriptor CreateNewFile(const std::string& path) {
  // Only a file or a link of ours is replaced; a device, a pipe or a folder at
  // the name stays, and the exclusive open below then fails.
  struct stat found {};
  if (::lstat(path.c_str(), &found) == 0 && (S_ISREG(found.st_mode) || S_ISLNK(found.st_mode)) &&
      ::unlink(path.c_str()) != 0)
    return FileDescriptor();
  return FileDescriptor(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

bool IsOwnPrivateFolder(const std::string& path) {
  struct stat folder {};
  if (::lstat(WithoutTrailingSlash(path).c_str(), &folder) != 0) return false;
  return S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() &&
         (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool MakeOwnPrivateFolder(const std::string& path) {
  const std::filesystem::path folder(WithoutTrailingSlash(path));
  std::error_code error;  // a parent that cannot be made fails the mkdir below
  std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsOwnPrivateFolder(folder);
}

}  // namespace platform
