/*
 * Checks where a program keeps its files and how those folders are made. ChooseUserFolders gets
 * the application folder, whether it is writable and the list of install folders, and takes the
 * rest from HOME and the XDG variables. CreatePrivateFolder then has to make missing levels for
 * the owner alone, without touching those that exist.
 */
#include "app/UserFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using apptest::ScopedEnvironmentVariable;

// Which folders a program gets: portable beside a writable application
// folder, the XDG folders otherwise, with the base directory rules' defaults
// for unset, empty and relative variables.
TEST(UserFolders, PortableBesideAWritableProgramElseTheXdgFolders) {
  const ScopedEnvironmentVariable home("HOME", "/home/ann");
  const struct {
    const char* name;
    const char* appFolder;
    bool writable;
    const char* installFolder;
    const char* config;  // XDG_CONFIG_HOME; nullptr: unset
    bool installed;
    const char* wantedConfig;
    const char* wantedData;
    const char* wantedCache;
  } cases[] = {
      {"writable", "/opt/t/", true, "/usr/local/bin", nullptr, false, "", "", ""},
      {"the package's folder, writable (root)", "/usr/bin/", true, "/usr/local/bin", nullptr, true,
       "/home/ann/.config/tessivar/", "/home/ann/.local/share/tessivar/",
       "/home/ann/.cache/tessivar/"},
      {"not writable, XDG unset", "/usr/bin/", false, "/usr/bin", nullptr, true,
       "/home/ann/.config/tessivar/", "/home/ann/.local/share/tessivar/",
       "/home/ann/.cache/tessivar/"},
      {"the install folder, writable (root)", "/usr/local/bin/", true, "/usr/local/bin", nullptr,
       true, "/home/ann/.config/tessivar/", "/home/ann/.local/share/tessivar/",
       "/home/ann/.cache/tessivar/"},
      {"XDG set", "/usr/bin/", false, "", "/x/conf", true, "/x/conf/tessivar/", "/x/data/tessivar/",
       "/x/cache/tessivar/"},
      {"XDG relative: ignored", "/usr/bin/", false, "", "conf", true, "/home/ann/.config/tessivar/",
       "/x/data/tessivar/", "/x/cache/tessivar/"},
      {"XDG empty: ignored", "/usr/bin/", false, "", "", true, "/home/ann/.config/tessivar/",
       "/x/data/tessivar/", "/x/cache/tessivar/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The config column steers all three variables. When it is set, data and cache get good
    // values, so a relative or empty config path shows that it falls back alone.
    const bool xdgSet = c.config != nullptr;
    const ScopedEnvironmentVariable config("XDG_CONFIG_HOME", c.config);
    // This value ends in a slash and the cache value does not; both results must have exactly one
    // before "tessivar".
    const ScopedEnvironmentVariable data("XDG_DATA_HOME", xdgSet ? "/x/data/" : nullptr);
    const ScopedEnvironmentVariable cache("XDG_CACHE_HOME", xdgSet ? "/x/cache" : nullptr);
    // "/usr/bin" is in the list each time, so a program there counts as installed even when
    // writable. The listed folders have no final slash while the application folder has one, and
    // they must still match.
    const UserFolders folders =
        ChooseUserFolders(c.appFolder, c.writable, {c.installFolder, "/usr/bin"});
    EXPECT_EQ(folders.installed, c.installed);
    EXPECT_EQ(folders.config, c.wantedConfig);
    EXPECT_EQ(folders.data, c.wantedData);
    EXPECT_EQ(folders.cache, c.wantedCache);
  }
}

TEST(UserFolders, NewFoldersAreTheOwnersAloneAndExistingOnesKeepTheirMode) {
  const testsupport::TempFolder root;
  fs::create_directory(root / "shared");
  // Set in a separate step, because the process's umask may take bits away when a folder is
  // created.
  fs::permissions(root / "shared", fs::perms::all);

  // Two levels are missing here, and both must end up with mode 0700.
  ASSERT_TRUE(CreatePrivateFolder(root / "shared/made/tessivar/"));
  for (const char* made : {"shared/made", "shared/made/tessivar"})
    EXPECT_EQ(fs::status(root / made).permissions(), fs::perms::owner_all) << made;
  EXPECT_EQ(fs::status(root / "shared").permissions(), fs::perms::all);
  // A folder that already exists is a success, so the call can be repeated.
  EXPECT_TRUE(CreatePrivateFolder(root / "shared/made/tessivar/"));

  // A plain file in the middle of the path cannot hold a folder, so the call must report failure.
  testsupport::WriteFileBytes(root / "file", "");
  EXPECT_FALSE(CreatePrivateFolder(root / "file/tessivar/"));
}

}  // namespace

}  // namespace tessivar
