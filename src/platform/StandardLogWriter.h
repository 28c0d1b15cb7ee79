#pragma once

#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"

namespace platform {

// Where log lines go unless a writer of its own is set: standard error and,
// when one is open, the log file. Not for two threads at once.
class StandardLogWriter {
 public:
  // Appends to `path` from now on (empty: no file). A file that cannot be
  // opened is reported on standard error and left out.
  void OpenFile(const std::string& path);
  void Write(std::string_view line);

 private:
  FileDescriptor file_;
};

}  // namespace platform
