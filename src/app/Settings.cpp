/*
 * Keeps the program's remembered values in one INI file. Each function opens the file afresh, so
 * no settings stay in memory between calls and a read sees what an earlier write stored. The
 * folders and the default directory address come from the environment values, which must be set up
 * before the first call.
 */
#include "app/Settings.h"

#include <algorithm>

#include "app/Environment.h"
#include "app/UrlScheme.h"
#include "platform/FileExists.h"
#include "platform/IniFile.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"

namespace tessivar {

namespace {

platform::IniFile OpenSettings() {
  return platform::IniFile(SettingsFilePath());
}

// The signature and the version it was checked for live side by side in the
// section of the directory file that offered the file.
RecordedSignature ReadRecordedSignature(const char* section) {
  const auto settings = OpenSettings();
  return {settings.ReadString(section, "sig", ""), settings.ReadInteger(section, "sigver", 0)};
}

void WriteRecordedSignature(const char* section, const RecordedSignature& signature) {
  auto settings = OpenSettings();
  settings.WriteString(section, "sig", signature.sig);
  settings.WriteInteger(section, "sigver", signature.ver);
}

}  // namespace

std::string SettingsFilePath() {
  return ConfigFolder() + "korrin.xn";
}

std::string ReadDirectoryUrl() {
  return OpenSettings().ReadString("DDF", "url", DefaultDirectoryUrl);
}

std::optional<FirstPicture> ReadFirstPicture() {
  const auto settings = OpenSettings();
  // The stored name is taken relative to DataFolder(), which is AppFolder only while the program
  // is not installed.
  const auto file = DataFolder() + settings.ReadString("FIRST_PIC", "FILE", "");
  // An empty name leaves the folder itself, which is no picture.
  if (!platform::FileExists(file)) return std::nullopt;
  return FirstPicture{file, settings.ReadString("FIRST_PIC", "text", "")};
}

WindowGeometry ReadWindowGeometry(int screenWidth, int screenHeight) {
  const auto settings = OpenSettings();
  const int defaultWidth = screenWidth - 400;
  const int defaultHeight = screenHeight - 200;
  // State 1 returns before the stored size is read; on a 1920 by 1080 screen the restored size is
  // then 1520 by 880.
  if (settings.ReadInteger("WIN", "state", 0) == 1) return {true, defaultWidth, defaultHeight};
  return {false, settings.ReadInteger("WIN", "width", defaultWidth),
          settings.ReadInteger("WIN", "height", defaultHeight)};
}

void WriteWindowGeometry(int width, int height, bool maximised) {
  auto settings = OpenSettings();
  settings.WriteInteger("WIN", "width", width);
  settings.WriteInteger("WIN", "height", height);
  settings.WriteInteger("WIN", "state", maximised ? 1 : 0);
}

int ReadSlideshowInterval() {
  constexpr int kDefaultInterval = 4000;
  constexpr int kShortestInterval = 500;
  // The floor also catches zero and negative values; a stored 100 gives 500.
  return std::max(kShortestInterval,
                  OpenSettings().ReadInteger("VIEW", "slideshow", kDefaultInterval));
}

std::uint64_t ReadCacheLimit() {
  const int mebibytes = OpenSettings().ReadInteger("CACHE", "limit", 0);
  if (mebibytes <= 0) return kDefaultCacheLimit;
  // Widened before the shift, because 2048 MiB and more would not fit in an int; a limit of 512
  // gives 536870912 bytes.
  return static_cast<std::uint64_t>(mebibytes) << 20;
}

void WriteServerPublished(const std::string& firstFile, const std::string& firstText,
                          const std::string& directoryUrl) {
  auto settings = OpenSettings();
  // The picture is stored before the address is checked, so a refused address does not hold it
  // back.
  settings.WriteString("FIRST_PIC", "FILE", firstFile);
  settings.WriteString("FIRST_PIC", "text", firstText);
  // With no stored address the built-in one counts as current, so an https default is not replaced
  // by a plain http address either.
  const std::string current = settings.ReadString("DDF", "url", DefaultDirectoryUrl);
  if (LeavesHttps(current, directoryUrl)) {
    platform::LogWarning(platform::kUpdateLog, "next directory file address " + directoryUrl +
                                                   " refused: it leaves https; " + current +
                                                   " stays");
    return;
  }
  settings.WriteString("DDF", "url", directoryUrl);
}

std::string ReadExtraCaFile() {
  std::string file = OpenSettings().ReadString("NET", "cafile", "");
  // An empty value must return here, since adding the folder would turn "no file" into a folder
  // path.
  if (file.empty() || file.starts_with('/')) return file;
  return ConfigFolder() + file;
}

int ReadUpdaterVersion() {
  // The updater's own version is "ver"; the version its signature was checked for sits in the same
  // section as "sigver".
  return OpenSettings().ReadInteger("update", "ver", 0);
}

void WriteUpdaterVersion(int version) {
  OpenSettings().WriteInteger("update", "ver", version);
}

RecordedSignature ReadUpdaterSignature() {
  return ReadRecordedSignature("update");
}

void WriteUpdaterSignature(const RecordedSignature& signature) {
  WriteRecordedSignature("update", signature);
}

RecordedSignature ReadNewProgramSignature() {
  return ReadRecordedSignature("app");
}

void WriteNewProgramSignature(const RecordedSignature& signature) {
  WriteRecordedSignature("app", signature);
}

}  // namespace tessivar
