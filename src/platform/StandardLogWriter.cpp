#include "platform/StandardLogWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ErrnoText.h"
#include "platform/LogCategories.h"
#include "platform/LogLine.h"

namespace platform {

void StandardLogWriter::OpenFile(const std::string& path) {
  file_ = FileDescriptor();
  if (path.empty()) return;
  file_ = FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  if (file_.IsOpen()) return;
  const std::string reason = platform::ErrnoText(errno);
  Write(FormatLogLine(LogLevel::Warning, kLoggingLog,
                      "cannot open the log file " + path + " (" + reason + "); logging to " +
                          "standard error only"));
}

// One write per line and file, so lines of other processes appending to the
// same file never cut into it.
void StandardLogWriter::Write(std::string_view line) {
  WriteAll(STDERR_FILENO, line.data(), line.size());
  if (file_.IsOpen()) WriteAll(file_.Get(), line.data(), line.size());
}

}  // namespace platform
