#include "catalogue/PlainFileName.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "catalogue/PictureFileName.h"
#include "catalogue/ProgramFileNames.h"
#include "platform/FileNameCase.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"

namespace tessivar {

namespace {

std::filesystem::path Executable() {
  std::error_code error;
  // The error_code form gives an empty path on failure instead of throwing; ProgramFileNames then
  // leaves out the names built from it.
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::vector<std::string> ProgramFileNames() {
  std::vector<std::string> names = {kUpdaterFile, kUpdaterDownload, kNewProgramFile,
                                    kNewProgramDownload, kSettingsFile};
  for (const std::string_view toolkitFile : kToolkitConfigFiles) names.emplace_back(toolkitFile);
  const std::filesystem::path executable = Executable();
  if (!executable.empty()) {
    // An executable "korrin.bin" adds "korrin.bin", "korrin.bin.old" and "korrin.xn".
    const std::string name = executable.filename().string();
    names.push_back(name);
    names.push_back(name + kOldProgramSuffix);
    // The message client names its state file after the executable's stem.
    names.push_back(executable.stem().string() + kMessageStateSuffix);
  }
  return names;
}

std::string Refused(std::string_view name, const char* why) {
  if (!name.empty())
    platform::LogWarning(platform::kCatalogueLog, "name " + std::string(name) + " refused: " + why);
  return std::string();
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // "C:x" names a drive on the system the content was made for.
  return name.find_first_of("/\\:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool IsProgramFileName(std::string_view name) {
  const std::string candidate(name);
  for (const std::string& own : ProgramFileNames())
    if (platform::EqualIgnoringCase(candidate, own)) return true;
  return false;
}

std::string DownloadFileNameOrEmpty(std::string_view name) {
  if (!IsPlainFileName(name)) return Refused(name, "not a plain file name");
  if (IsProgramFileName(name)) return Refused(name, "the program's own file");
  return std::string(name);
}

std::string UpdaterFileNameOrEmpty(std::string_view name) {
  // This has to come first: kUpdaterFile is among ProgramFileNames, so DownloadFileNameOrEmpty
  // would refuse it.
  if (platform::EqualIgnoringCase(std::string(name), kUpdaterFile)) return std::string(name);
  return DownloadFileNameOrEmpty(name);
}

std::string StartPictureFileNameOrEmpty(std::string_view name) {
  std::string usable = DownloadFileNameOrEmpty(name);
  // An empty result was already dealt with above; going on would log a second refusal.
  if (usable.empty() || HasPictureExtension(usable)) return usable;
  return Refused(name, "not the name of a picture");
}

}  // namespace tessivar
