/*
 * Tells whether a name belongs to one of the program's own files, by comparing it without regard
 * to case against a fixed list and the running executable's name.
 */
#include "update/UpdateFileNames.h"

#include <filesystem>

#include "platform/FileNameCase.h"

namespace {

std::string ExecutableName() {
  std::error_code error;
  // A link that cannot be read gives an empty name instead of an exception, and IsProgramFileName
  // skips it.
  return std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
}

}  // namespace

bool IsProgramFileName(const std::string& name) {
  const std::string executable = ExecutableName();
  for (const std::string& own : {std::string(kUpdaterFile), std::string(kUpdaterDownload),
                                 std::string(kNewProgramFile), std::string(kNewProgramDownload),
                                 std::string("korrin.xn"), executable, executable + ".old"})
    if (!own.empty() && platform::EqualIgnoringCase(name, own)) return true;
  return false;
}
