/*
 * Decides whether the program keeps its files beside itself or in the user's XDG folders, and
 * creates private folders. Choosing only computes paths from the arguments and the environment;
 * nothing is made on disk until CreatePrivateFolder runs.
 */
#include "app/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tessivar {

namespace {

namespace fs = std::filesystem;

constexpr const char* kOwnFolder = "tessivar/";

std::string Slashed(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return home;
  // A session without HOME still has an account.
  passwd entry{};
  passwd* account = nullptr;
  std::vector<char> strings(16384);  // room for the entry's texts
  ::getpwuid_r(::getuid(), &entry, strings.data(), strings.size(), &account);
  // pw_dir points into `strings`, so it is copied into the returned string before that buffer
  // goes; a failed lookup leaves `account` null and gives "/".
  return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "/";
}

// The base folder an XDG variable names; the rules ignore a relative one.
std::string XdgBaseFolder(const char* variable, const char* defaultUnderHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value == '/') return Slashed(value);
  return Slashed(HomeFolder()) + defaultUnderHome;
}

bool SameFolder(const std::string& one, const std::string& other) {
  if (one.empty() || other.empty()) return false;
  // Appending "" gives both paths a trailing slash, so "/opt/app" equals "/opt/app/". The
  // comparison is textual and does not resolve links.
  return fs::path(one).lexically_normal() / "" == fs::path(other).lexically_normal() / "";
}

}  // namespace

UserFolders ChooseUserFolders(const std::string& appFolder, bool appFolderWritable,
                              const std::vector<std::string>& installFolders) {
  const bool inInstallFolder = std::ranges::any_of(
      installFolders, [&](const std::string& folder) { return SameFolder(appFolder, folder); });
  // An install folder counts as installed even when it is writable, as it is for root.
  if (appFolderWritable && !inInstallFolder) return UserFolders{};
  return UserFolders{true, XdgBaseFolder("XDG_CONFIG_HOME", ".config/") + kOwnFolder,
                     XdgBaseFolder("XDG_DATA_HOME", ".local/share/") + kOwnFolder,
                     XdgBaseFolder("XDG_CACHE_HOME", ".cache/") + kOwnFolder};
}

bool CanWriteFolder(const std::string& folder) {
  // access() fails on an empty path, so an empty name stands for the current folder.
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

bool CreatePrivateFolder(const std::string& folder) {
  fs::path made;
  for (const fs::path& part : fs::path(folder).lexically_normal()) {
    if (part.empty()) continue;
    made /= part;
    // An existing folder keeps its permissions.
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  std::error_code error;
  // EEXIST is also what mkdir reports for a plain file of that name, so the result is checked
  // here.
  return fs::is_directory(folder, error);
}

}  // namespace tessivar
