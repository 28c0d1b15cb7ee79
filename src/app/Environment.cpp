/*
 * Fills the process-wide values at start-up and answers from them afterwards. InitEnvironment
 * takes the steps in order: deployment settings, the executable's folder, the choice between
 * portable and installed folders, the cache folder, and last the animation time from the CPU
 * clock. The chosen folders stay in one file-local object, which ConfigFolder, DataFolder and
 * SelfUpdate consult on each call.
 */
#include "app/Environment.h"

#include <cstdlib>
#include <filesystem>

#include "app/CacheDrive.h"
#include "app/Deployment.h"
#include "app/ServerAddress.h"
#include "app/UpdatePublicKey.h"
#include "app/UserFolders.h"
#include "platform/CpuClock.h"
#include "platform/Volumes.h"

namespace tessivar {

namespace {

UserFolders userFolders;

// Must stay above ServerHost and ServerPort: globals in one source file are initialised from top
// to bottom, and those two copy from it.
const MessageServer kBuiltInServer = ParseMessageServer(TESSIVAR_MESSAGE_SERVER);

// The environment's value of a deployment setting; an unset or empty variable
// leaves the built-in one.
std::string SettingWithOverride(const char* variable, const char* builtIn) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : builtIn;
}

std::string ExecutableFolder() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without /proc the program's files go to the working folder.
  if (error) return "";
  auto folder = executable.parent_path().string();
  // The parent of "/opt/t/app" is "/opt/t" and needs the slash; the parent of "/app" is "/" and
  // already has it.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string AppFolder;
std::string CacheFolder = "/tessivarcache/";
std::string ServerHost = kBuiltInServer.host;
std::uint16_t ServerPort = kBuiltInServer.port;
std::string DefaultDirectoryUrl = DirectoryUrlForHost(TESSIVAR_CONTENT_HOST);
std::string UpdatePublicKey = TESSIVAR_UPDATE_PUBLIC_KEY;
float SpeedFactor = 0.3f;

// An override replaces the built-in setting as a whole: a server given without a valid port gets
// 7539, not the built-in port, and a malformed key ends up empty, not as the built-in key.
void LoadDeploymentSettings() {
  const auto server =
      ParseMessageServer(SettingWithOverride("TESSIVAR_MESSAGE_SERVER", TESSIVAR_MESSAGE_SERVER));
  ServerHost = server.host;
  ServerPort = server.port;
  DefaultDirectoryUrl =
      DirectoryUrlForHost(SettingWithOverride("TESSIVAR_CONTENT_HOST", TESSIVAR_CONTENT_HOST));
  UpdatePublicKey = UsableUpdatePublicKey(
      SettingWithOverride("TESSIVAR_UPDATE_PUBLIC_KEY", TESSIVAR_UPDATE_PUBLIC_KEY));
}

bool InitEnvironment() {
  LoadDeploymentSettings();
  AppFolder = ExecutableFolder();
  // Needs AppFolder from the step before. When that is empty, the write test looks at the working
  // folder.
  const UserFolders folders =
      ChooseUserFolders(AppFolder, CanWriteFolder(AppFolder),
                        {TESSIVAR_INSTALL_FOLDER, TESSIVAR_PACKAGE_INSTALL_FOLDER});
  UseUserFolders(folders);
  // Only portable mode picks a cache folder by volume; when installed, UseUserFolders has just set
  // it.
  if (!folders.installed) PrepareCacheFolder(platform::MountedVolumes(), CanCreateCacheFolder);
  SpeedFactor = SpeedFactorForMhz(ReadCpuMhz());
  return true;
}

std::string ConfigFolder() {
  return userFolders.installed ? userFolders.config : AppFolder;
}

std::string DataFolder() {
  return userFolders.installed ? userFolders.data : AppFolder;
}

bool SelfUpdate() {
  return !userFolders.installed;
}

const UserFolders& CurrentUserFolders() {
  return userFolders;
}

void UseUserFolders(const UserFolders& folders) {
  userFolders = folders;
  if (!folders.installed) return;
  CacheFolder = folders.cache;
  // A folder that cannot be made fails each write into it, as in portable mode.
  for (const std::string& folder : {folders.config, folders.data, folders.cache})
    CreatePrivateFolder(folder);
}

std::int32_t ReadCpuMhz() {
  return platform::NominalCpuMhz();
}

// The limits are inclusive: 2500 gives 0.4, 2499 gives 0.3 and 1999 gives 0. An unknown clock,
// read as 0, also turns the animation off.
float SpeedFactorForMhz(std::int32_t mhz) {
  if (mhz >= 2500) return 0.4f;
  if (mhz >= 2000) return 0.3f;
  return 0;
}

std::string LookupServerAddress() {
  return LookupServerAddress(ServerHost, ResolveIpv4);
}

}  // namespace tessivar
