// Starts while the content server cannot be reached, through the window's own
// start-up and the real directory-file worker: the status bar says so, and a
// start without any directory file tries again until the server is back.
#include "SiteChainTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "ui/DirectoryRetry.h"
#include "ui/OfflineStatus.h"
#include "ui/StatusRotation.h"

namespace tessivar {

namespace {

using OfflineStartChainTest = uitest::SiteChainTest;
using testsupport::ContentServer;
using uitest::kTwoBlocks;
using uitest::RunLoopUntil;

// The tries' pauses grow while the test waits; this leaves them room.
constexpr int kGenerousBoundMs = 60000;

TEST_F(OfflineStartChainTest, AFirstStartTriesAgainUntilTheServerStartsThenGoesOnAsUsual) {
  DrawSource(kTwoBlocks);
  Publish();
  PointSettingsAt(server->Url("ddf.txt"));
  const int port = server->Port();
  const std::filesystem::path site = server->Root();
  // Down from the start; it comes back later on the port the site names.
  server.reset();
  // Short pauses, so the test sees several tries; they double as the real ones do.
  beforeStartup = [](TFormMain& window) {
    Probe(window).SetDirectoryRetry(DirectoryRetry(std::chrono::milliseconds(20)));
  };
  TFormMain& window = StartWindow();
  const StatusBarPage& status = Probe(window).StatusBar();

  // A second try has failed too, and the next one waits for its pause.
  ASSERT_TRUE(RunLoopUntil([&] {
    return directoryDownloadStarts >= 2 && *runningDirectoryDownloads == 0 &&
           Probe(window).DirectoryRetryPending();
  }));
  EXPECT_EQ(status.Text(), QString::fromUtf8(kRetryingContentServer));
  EXPECT_TRUE(Probe(window).BlockBar().BlockButtons().empty());
  EXPECT_TRUE(UpdateStarts().empty());

  server = std::make_unique<ContentServer>(site, port);
  ASSERT_TRUE(
      RunLoopUntil([&] { return Probe(window).BlockBar().AllBlocksReady() && WorkersEnded(); },
                   kGenerousBoundMs));

  // The run goes on as a start with the server up: the bar with its pictures,
  // the update check, and nothing more is tried.
  ExpectTwoButtons(window);
  EXPECT_EQ(UpdateStarts(), std::vector<std::string>{folder / "df.rar"});
  EXPECT_TRUE(status.Text().isEmpty());
  EXPECT_FALSE(Probe(window).DirectoryRetryPending());
  const std::vector<std::string> asked = server->RequestedPaths();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "/ddf.txt"), 1);
  ClickBlock(window, 0);
  EXPECT_EQ(Probe(window).BlockBar().LastOpenedBlock(), Probe(window).BlockBar().BlockButtons()[0]);
}

TEST_F(OfflineStartChainTest, ALaterStartWithTheServerDownSaysOnceThatTheContentIsOffline) {
  std::uint32_t now = 1000;
  CurrentMainFormSystem().tickCount = [&now] { return now; };
  TFormMain* online = StartOnTwoBlockSite();
  ASSERT_NE(online, nullptr);
  EXPECT_TRUE(Probe(*online).StatusBar().Text().isEmpty());
  CloseWindows();
  server.reset();

  TFormMain& window = StartWindow();
  ASSERT_TRUE(
      RunLoopUntil([&] { return Probe(window).BlockBar().AllBlocksReady() && WorkersEnded(); }));
  ExpectTwoButtons(window);
  const StatusBarPage& status = Probe(window).StatusBar();
  EXPECT_EQ(status.Text(), QString::fromUtf8(kShowingEarlierContent));
  // The earlier file is content enough: nothing is tried again.
  EXPECT_FALSE(Probe(window).DirectoryRetryPending());
  EXPECT_EQ(directoryDownloadStarts, 2);

  // Said out of turn: the rotating texts take the bar after one period, and
  // the word does not come round with them.
  window.UpdatePort().AppendStatusTexts({"news"});
  for (int period = 0; period < 3; ++period) {
    now += StatusRotation::kPeriodMs + 1;
    Probe(window).tmr1Timer();
    EXPECT_EQ(status.Text(), "news") << period;
  }
}

}  // namespace

}  // namespace tessivar
