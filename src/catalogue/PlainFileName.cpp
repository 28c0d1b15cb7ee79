#include "catalogue/PlainFileName.h"

#include <filesystem>
#include <system_error>

#include "catalogue/ProgramFileNames.h"
#include "platform/FileNameCase.h"
#include "platform/Log.h"

namespace tessivar {

namespace {

std::string ExecutableName() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // "C:x" names a drive on the system the content was made for.
  return name.find_first_of("/\\:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string PlainFileNameOrEmpty(std::string_view name) {
  if (IsPlainFileName(name)) return std::string(name);
  if (!name.empty())
    platform::LogWarning("catalogue",
                         "name " + std::string(name) + " refused: not a plain file name");
  return std::string();
}

bool IsProgramFileName(std::string_view name) {
  const std::string executable = ExecutableName();
  const std::string candidate(name);
  for (const std::string& own : {std::string(kUpdaterFile), std::string(kUpdaterDownload),
                                 std::string(kNewProgramFile), std::string(kNewProgramDownload),
                                 std::string("korrin.xn"), executable, executable + ".old"})
    if (!own.empty() && platform::EqualIgnoringCase(candidate, own)) return true;
  return false;
}

std::string DownloadFileNameOrEmpty(std::string_view name) {
  if (IsPlainFileName(name) && !IsProgramFileName(name)) return std::string(name);
  if (!name.empty())
    platform::LogWarning("catalogue", "name " + std::string(name) +
                                          " refused: not a plain file name, or the program's own");
  return std::string();
}

}  // namespace tessivar
