// A stop reaches a transfer in progress: with the server stalled mid-body
// the transfer ends within a fraction of a second, as a failed download.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "sync/GetDBThread.h"
#include "sync/GetPicThread.h"
#include "sync/HttpClient.h"
#include "sync/PreviewPassPool.h"
#include "sync/RecordingWindow.h"
#include "sync/Validators.h"
#include "sync/WindowLink.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using synctest::Packed;
using synctest::RecordingWindow;
using testsupport::ContentServer;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// Far below the 60 s a stalled transfer would otherwise hold its worker.
constexpr auto kPromptly = std::chrono::seconds(5);

// A body large enough that its first half is still a body in progress.
std::string Body(char fill) {
  return std::string(256 * 1024, fill);
}

// Milliseconds since `start`, printed for the record.
long long ReportElapsed(const char* what, Clock::time_point start) {
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  std::printf("%s: %lld ms\n", what, static_cast<long long>(elapsed));
  return elapsed;
}

class TransferStopTest : public ::testing::Test {
 protected:
  TempFolder folder;
  const apptest::SavedEnvironment savedEnvironment{};
  std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>(folder.Path() / "site");
  testsupport::QueueDispatcher dispatcher;
  RecordingWindow window;
};

TEST_F(TransferStopTest, AStopEndsAStalledTransferAsFailedAndAnUnaskedStopLetsItFinish) {
  server->AddFile("stalled.bin", Body('s'));
  server->StallMidBody("stalled.bin");
  server->AddFile("whole.bin", Body('w'));

  std::atomic<bool> stop{false};
  HttpClient http({}, [&stop] { return stop.load(); });
  const std::string target = folder / "stalled.bin";
  auto transfer = std::async(std::launch::async,
                             [&] { return http.Download(server->Url("stalled.bin"), target); });
  ASSERT_TRUE(server->WaitForRunning(1));
  // The first half is on its way: the transfer is mid-body, not waiting to connect.
  ASSERT_EQ(transfer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

  const Clock::time_point stopped = Clock::now();
  stop = true;
  ASSERT_EQ(transfer.wait_for(kPromptly), std::future_status::ready);
  EXPECT_LT(ReportElapsed("stalled transfer ended after the stop", stopped), 1000);
  EXPECT_FALSE(transfer.get());

  // The same client, its stop not asked, takes a whole body.
  stop = false;
  const std::string whole = folder / "whole.bin";
  EXPECT_TRUE(http.Download(server->Url("whole.bin"), whole));
  EXPECT_EQ(ReadFileBytes(whole), Body('w'));
}

TEST_F(TransferStopTest, AStoppedFetcherKeepsNothingOfItsPicture) {
  fs::create_directories(folder.Path() / "cache");
  CacheFolder = folder / "cache/";
  server->AddFile("p/a.jpg", Body('a'));
  server->StallMidBody("p/a.jpg");
  FetcherPoolState pool;
  GetPicThread fetcher(window, pool, HttpTimeouts{}, window.FinishHook());
  const auto tally = std::make_shared<FetchTally>();
  fetcher.SetJob(server->Url("p/a.jpg"), "caption", 42, "pic_new", tally);
  fetcher.AssignTask(folder / "b1.db", "pic_new", "Block", "Cats", "");
  ASSERT_TRUE(server->WaitForRunning(1));

  const Clock::time_point stopped = Clock::now();
  fetcher.Stop();
  ASSERT_TRUE(dispatcher.RunUntil([&] { return fetcher.Finished(); }, kPromptly));
  ReportElapsed("fetcher ended after its stop", stopped);

  EXPECT_EQ(tally->failed, 1);
  EXPECT_EQ(tally->fetched, 0);
  EXPECT_EQ(FolderEntries(folder.Path() / "cache"), std::set<std::string>{});
  EXPECT_TRUE(window.Calls().empty());
}

TEST_F(TransferStopTest, AStoppedPreviewPoolKeepsTheEarlierCopy) {
  fs::create_directories(folder.Path() / "cache");
  CacheFolder = folder / "cache/";
  server->AddFile("img/a.jpg", Body('n'));
  server->StallMidBody("img/a.jpg");
  const std::string catalogue = folder / "b.db";
  fixture::WriteCatalogue(catalogue, {{.id = 57, .durl = server->Url("img/a.jpg")}});
  // A copy from an earlier run, with validators: the worker asks the server about it.
  const std::string cached = CacheFolder + "057a.jpg";
  WriteFileBytes(cached, "earlier copy");
  ASSERT_TRUE(KeepValidators(cached, {"\"v1\"", ""}));

  PreviewPassPool pool(window);
  // Blocks waiting behind the stalled one hold nothing up.
  for (int block = 0; block < 20; ++block) pool.AddBlock(block, catalogue);
  ASSERT_TRUE(server->WaitForRunning(1));
  const Clock::time_point stopped = Clock::now();
  pool.Stop();
  ASSERT_TRUE(dispatcher.RunUntil([&] { return pool.Finished(); }, kPromptly));
  ReportElapsed("preview pool ended after its stop", stopped);

  EXPECT_EQ(ReadFileBytes(cached), "earlier copy");
  EXPECT_FALSE(fs::exists(cached + "~"));
  EXPECT_TRUE(window.Calls().empty());
}

TEST_F(TransferStopTest, ACutLinkEndsTheCatalogueDownloadAndKeepsTheEarlierCatalogue) {
  fs::create_directories(folder.Path() / "app");
  const std::string catalogue = folder / "app/b1.db";
  WriteFileBytes(catalogue, "earlier catalogue");
  server->AddFile("db/b1.pak", Packed(Body('c')));
  server->StallMidBody("db/b1.pak");
  const auto link = std::make_shared<WindowLink>(window);
  GetDBThread::Launch(link, 0, server->Url("db/b1.pak"), catalogue, {}, window.FinishHook());
  ASSERT_TRUE(server->WaitForRunning(1));

  const Clock::time_point cut = Clock::now();
  link->Cut();
  ASSERT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }, kPromptly));
  ReportElapsed("catalogue download ended after the cut", cut);

  EXPECT_EQ(ReadFileBytes(catalogue), "earlier catalogue");
  EXPECT_EQ(FolderEntries(folder.Path() / "app"), std::set<std::string>{"b1.db"});
  // The window heard nothing: the earlier catalogue made no block ready.
  EXPECT_TRUE(window.Calls().empty());
}

}  // namespace

}  // namespace tessivar
