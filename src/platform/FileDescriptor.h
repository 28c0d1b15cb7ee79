#pragma once

#include <cstddef>

namespace platform {

// Owns an open file descriptor (or none, -1) and closes it when it goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Closes now so that a late write error (a full disk, a network file system)
  // is seen; true when it closed cleanly, false also when nothing was open.
  bool Close();

 private:
  int fd_ = -1;
};

// Writes all `size` bytes, going on after interrupted and short writes; false
// on an error.
bool WriteAll(int fd, const void* data, std::size_t size);

// Reads up to `size` bytes, fewer only at the end of the file; -1 on an error.
long ReadUpTo(int fd, void* data, std::size_t size);

}  // namespace platform
