#include "app/Environment.h"

#include <cstdlib>
#include <filesystem>

#include "app/CacheDrive.h"
#include "app/Deployment.h"
#include "app/ServerAddress.h"
#include "platform/CpuClock.h"
#include "platform/Volumes.h"

namespace tessivar {

namespace {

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

void LoadDeploymentSettings() {
  const auto server =
      ParseMessageServer(SettingWithOverride("TESSIVAR_MESSAGE_SERVER", TESSIVAR_MESSAGE_SERVER));
  ServerHost = server.host;
  ServerPort = server.port;
  DefaultDirectoryUrl =
      DirectoryUrlForHost(SettingWithOverride("TESSIVAR_CONTENT_HOST", TESSIVAR_CONTENT_HOST));
  UpdatePublicKey = SettingWithOverride("TESSIVAR_UPDATE_PUBLIC_KEY", TESSIVAR_UPDATE_PUBLIC_KEY);
}

bool InitEnvironment() {
  LoadDeploymentSettings();
  AppFolder = ExecutableFolder();
  PrepareCacheFolder(platform::MountedVolumes(), CanCreateCacheFolder);
  SpeedFactor = SpeedFactorForMhz(ReadCpuMhz());
  return true;
}

std::int32_t ReadCpuMhz() {
  return platform::NominalCpuMhz();
}

float SpeedFactorForMhz(std::int32_t mhz) {
  if (mhz >= 2500) return 0.4f;
  if (mhz >= 2000) return 0.3f;
  return 0;
}

std::string LookupServerAddress() {
  return LookupServerAddress(ServerHost, ResolveIpv4);
}

}  // namespace tessivar
