#include <QScreen>
#include <QTimer>

#include "MainFormTestSupport.h"
#include "platform/IniFile.h"
#include "scene/TvxButton.h"
#include "update/UpdateTestSupport.h"

namespace tessivar {

namespace {

using uitest::MainFormTest;
using uitest::RunIdles;
using uitest::RunLoopUntil;

using StartupTest = MainFormTest;

// Takes the whole screen, not the part left free by panels, because the default window size is
// worked out from the full geometry.
QSize ScreenSize(const QWidget& window) {
  return window.screen()->geometry().size();
}

TEST_F(StartupTest, CreatesTheWindowAtItsDesignedSizeWithItsFieldsSet) {
  const auto window = MakeWindow();
  EXPECT_EQ(window->size(), QSize(1188, 658));
  EXPECT_EQ(window->windowTitle(), "Tessivar");
  EXPECT_EQ(Probe(*window).DirectoryFile(), folder / "df.rar");
  EXPECT_FALSE(Probe(*window).QuitForUpdate());
  EXPECT_EQ(Probe(*window).CurrentBlock(), -1);
  EXPECT_FALSE(Probe(*window).LayoutDirty());
  EXPECT_EQ(window->MessageClient(), nullptr);
  EXPECT_EQ(Probe(*window).Scheduler(), nullptr);
  EXPECT_EQ(Probe(*window).Viewer().CaptionHideTick(), 0u);
  EXPECT_TRUE(Probe(*window).SelectedBlock().empty());
  EXPECT_TRUE(Probe(*window).StatusBar().StatusTexts().empty());
  EXPECT_FALSE(Probe(*window).StartMaximised());
  EXPECT_EQ(Probe(*window).FlashPlayer(), nullptr);
  ASSERT_NE(Probe(*window).Grid(), nullptr);  // the grid is made with the view
  EXPECT_FALSE(Probe(*window).Design().tmr1->isActive());
  EXPECT_EQ(notices, 0);
  EXPECT_TRUE(launches.empty());
}

TEST_F(StartupTest, FirstIdleWithoutSettingsStartsTheWorkersAndSizesTheWindowToTheScreen) {
  const auto window = MakeWindow();
  window->show();
  ASSERT_TRUE(RunLoopUntil([&] { return window->isVisible(); }));
  const QPoint topLeft = window->pos();
  ASSERT_TRUE(RunIdles());

  EXPECT_EQ(started,
            (std::vector<std::string>{"download " + (folder / "df.rar") + " " + DefaultDirectoryUrl,
                                      "scheduler", "message client"}));
  const QSize expected = ScreenSize(*window) - QSize(400, 200);
  EXPECT_TRUE(RunLoopUntil([&] { return window->size() == expected; }));
  EXPECT_EQ(window->pos(), topLeft);
  EXPECT_FALSE(window->isMaximized());
  EXPECT_TRUE(Probe(*window).Design().tmr1->isActive());
  EXPECT_EQ(Probe(*window).Design().tmr1->interval(), 500);
}

TEST_F(StartupTest, StoredSizeIsUsedAsItStands) {
  WriteSettings("[WIN]\nwidth=800\nheight=600\nstate=0\n");
  const auto window = MakeWindow();
  window->show();
  ASSERT_TRUE(RunIdles());
  // Polled because a window system may apply a resize some time after it is asked for.
  EXPECT_TRUE(RunLoopUntil([&] { return window->size() == QSize(800, 600); }));
  EXPECT_FALSE(window->isMaximized());
}

TEST_F(StartupTest, StoredMaximisedStateMaximisesAndKeepsTheMaximiseHint) {
  WriteSettings("[WIN]\nwidth=800\nheight=600\nstate=1\n");
  const auto window = MakeWindow();
  window->show();
  ASSERT_TRUE(RunIdles());
  EXPECT_TRUE(Probe(*window).StartMaximised());
  EXPECT_TRUE(RunLoopUntil([&] { return window->isMaximized(); }));
  EXPECT_EQ(Probe(*window).Design().BtnMaxMin->Hint(), "最大化");
}

TEST_F(StartupTest, EmptyDirectoryUrlStartsNothing) {
  WriteSettings("[DDF]\nurl=\n");
  const auto window = MakeWindow();
  window->show();
  ASSERT_TRUE(RunIdles(4));
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(Probe(*window).Design().tmr1->isActive());
  EXPECT_EQ(window->size(), QSize(1188, 658));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(StartupTest, PendingUpdateIsAnnouncedHandedToTheUpdaterAndTheWindowClosesAtItsFirstIdle) {
  // Must be set before MakeWindow, because the pending update is checked and launched during
  // construction, as the next expectations show before any idle has run.
  UpdatePublicKey = updatetest::TestKey().PublicKeyBase64();
  updatetest::PlacePendingUpdate(folder.Path(), "updater", "new");
  const auto window = MakeWindow();
  EXPECT_EQ(notices, 1);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].program, folder / "update.exe");
  EXPECT_EQ(launches[0].arguments, std::vector<std::string>{"korrin.new"});
  EXPECT_EQ(launches[0].workingFolder, AppFolder);
  EXPECT_TRUE(Probe(*window).QuitForUpdate());

  // Attached before the window is shown, so that the close at the first idle is counted.
  uitest::CloseCounter closes(window.get());
  window->show();
  ASSERT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
  EXPECT_FALSE(window->isVisible());
  // The start-up ran first, in the same idle.
  EXPECT_EQ(started.size(), 3u);
  EXPECT_EQ(sleeps, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)});
  platform::IniFile settings(folder / "korrin.xn");
  // The test wrote no settings, so the width found here was stored by the window itself; a missing
  // entry would read as 0.
  EXPECT_EQ(settings.ReadInteger("WIN", "width", 0), window->width());
  // Later idles do not close it again.
  ASSERT_TRUE(RunIdles());
  EXPECT_EQ(closes.Count(), 1);
}

// Only an update the update thread installed, signed by the update key, is
// ever run.
TEST_F(StartupTest, OneUpdateFileAloneOrAnUnsignedPairMeansANormalStart) {
  UpdatePublicKey = updatetest::TestKey().PublicKeyBase64();
  struct Case {
    const char* name;
    void (*place)(const testsupport::TempFolder&);
  };
  // The first two cases place a valid pair and then remove one half, so the missing file alone
  // decides. The third writes both files directly, without PlacePendingUpdate.
  const Case cases[] = {
      {"korrin.new alone",
       [](const testsupport::TempFolder& f) {
         updatetest::PlacePendingUpdate(f.Path(), "updater", "new");
         std::filesystem::remove(f / "update.exe");
       }},
      {"update.exe alone",
       [](const testsupport::TempFolder& f) {
         updatetest::PlacePendingUpdate(f.Path(), "updater", "new");
         std::filesystem::remove(f / "korrin.new");
       }},
      {"a pair put there by another hand",
       [](const testsupport::TempFolder& f) {
         testsupport::WriteFileBytes(f / "korrin.new", "new");
         testsupport::WriteFileBytes(f / "update.exe", "updater");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempFolder appFolder;
    // Each case gets a fresh folder, and AppFolder must point to it before the window is made.
    AppFolder = appFolder.Slashed();
    c.place(appFolder);
    // Cleared so that the count of 3 belongs to this case. The notices and launches are left to
    // add up, since they must stay at zero throughout.
    started.clear();
    const auto window = MakeWindow();
    window->show();
    ASSERT_TRUE(RunIdles());
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(launches.empty());
    EXPECT_FALSE(Probe(*window).QuitForUpdate());
    EXPECT_EQ(started.size(), 3u);
    EXPECT_TRUE(window->isVisible());
  }
}

}  // namespace

}  // namespace tessivar
