// An installed program (its folder not writable) against a published site:
// every file it keeps lands in the user's XDG folders, nothing in the
// application folder, and the program files the site offers are never
// fetched: the package manager updates an installed program.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SiteChainTest.h"
#include "app/AppTestSupport.h"
#include "app/Settings.h"
#include "app/UserFolders.h"
#include "app/Version.h"
#include "scene/TvxImageViewer.h"
#include "update/UpdateAppThread.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using apptest::ScopedEnvironmentVariable;
using testsupport::FolderEntries;
using testsupport::RunProgram;
using uitest::RunLoopUntil;

const uitest::SourcePicture kTwoPictures[] = {{"Animals/Birds/owl.png", 8, 8, Qt::red},
                                              {"Scenery/Lakes/como.png", 6, 6, Qt::blue}};

// Whether the XDG variables are set, or left to their defaults under HOME.
class InstalledModeTest : public uitest::SiteChainTest, public ::testing::WithParamInterface<bool> {
 protected:
  InstalledModeTest()
      : xdgConfig("XDG_CONFIG_HOME", XdgSet() ? (scratch / "xdg/config").c_str() : nullptr),
        xdgData("XDG_DATA_HOME", XdgSet() ? (scratch / "xdg/data").c_str() : nullptr),
        xdgCache("XDG_CACHE_HOME", XdgSet() ? (scratch / "xdg/cache").c_str() : nullptr) {
    // As root the folder stays writable: the choice is made as for a user.
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    UseUserFolders(ChooseUserFolders(folder.Slashed(), /*appFolderWritable=*/false, {}));
  }
  ~InstalledModeTest() override { fs::permissions(folder.Path(), fs::perms::owner_all); }

  static bool XdgSet() { return GetParam(); }

  std::string Expected(const char* xdg, const char* underHome) const {
    return XdgSet() ? scratch / ("xdg/" + std::string(xdg) + "/tessivar/")
                    : scratch / ("home/" + std::string(underHome) + "/tessivar/");
  }

  // The site offers a signed updater and a newer program, as in portable use.
  void PublishWithProgramFiles() {
    const auto keygen = RunProgram(TESSIVAR_SIGN_PROGRAM,
                                   {.arguments = {"keygen", "--secret-key", scratch / "key"}});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.errors;
    UpdatePublicKey = keygen.output.substr(0, keygen.output.find('\n'));
    QImage first(16, 12, QImage::Format_RGB32);
    first.fill(Qt::green);
    ASSERT_TRUE(first.save(QString::fromStdString(scratch / "first.png")));
    DrawSource(kTwoPictures);
    Publish({"--first-picture", scratch / "first.png", "--first-text", "Welcome", "--secret-key",
             scratch / "key", "--updater", TESSIVAR_UPDATE_PROGRAM, "--updater-version", "1",
             "--app-file", TESSIVAR_NEXT_EXECUTABLE, "--app-version",
             std::to_string(AppVersion + 1)});
  }

  const ScopedEnvironmentVariable home{"HOME", (scratch / "home").c_str()};
  const ScopedEnvironmentVariable xdgConfig;
  const ScopedEnvironmentVariable xdgData;
  const ScopedEnvironmentVariable xdgCache;
  std::atomic<int> runningUpdates{0};
};

TEST_P(InstalledModeTest, EveryUserFileLandsInTheXdgFoldersAndNoProgramFileIsFetched) {
  EXPECT_EQ(ConfigFolder(), Expected("config", ".config"));
  EXPECT_EQ(DataFolder(), Expected("data", ".local/share"));
  EXPECT_EQ(CacheFolder, Expected("cache", ".cache"));
  EXPECT_FALSE(SelfUpdate());

  PublishWithProgramFiles();
  PointSettingsAt(server->Url("ddf.txt"));
  TFormMain& window = StartWindow([this](TFormMain& window, const std::string& directory) {
    UpdateOptions options;
    options.pause = 0ms;
    options.publicKey = UpdatePublicKey;
    ++runningUpdates;
    UpdateAppThread::Launch(window.UpdatePort(), directory, options, [this] { --runningUpdates; });
  });
  ASSERT_TRUE(RunLoopUntil([&] {
    return StartEnded(window) && runningUpdates == 0 &&
           Probe(window).Viewer().Controls().ImageViewer1->Visible();
  }));
  // A block opened: its preview images go to the cache.
  Probe(window).BlockBar().OpenBlock(Probe(window).BlockBar().BlockButtons()[0]);
  ASSERT_TRUE(RunLoopUntil([&] { return !FolderEntries(CacheFolder).empty(); }));
  CloseWindows();

  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
  const std::set<std::string> data = FolderEntries(DataFolder());
  EXPECT_TRUE(data.contains("df.rar"));
  EXPECT_EQ(
      std::ranges::count_if(data, [](const std::string& name) { return name.ends_with(".db"); }),
      2);
  EXPECT_TRUE(ReadFirstPicture().has_value());
  EXPECT_EQ(FolderEntries(ConfigFolder()), std::set<std::string>{"korrin.xn"});
  for (const std::string& path : server->RequestedPaths()) {
    EXPECT_FALSE(path.starts_with("/update/")) << path;
    EXPECT_FALSE(path.starts_with("/app/")) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Xdg, InstalledModeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Set" : "Unset"; });

}  // namespace

}  // namespace tessivar
