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
#include "sync/GetBtnImgThread.h"
#include "sync/GetDBThread.h"
#include "sync/GetPicThread.h"
#include "sync/HttpClient.h"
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
  TempFolder folder_;
  const apptest::SavedEnvironment savedEnvironment_{};
  std::unique_ptr<ContentServer> server_ = std::make_unique<ContentServer>(folder_.Path() / "site");
  testsupport::QueueDispatcher dispatcher_;
  RecordingWindow window_;
};

TEST_F(TransferStopTest, AStopEndsAStalledTransferAsFailedAndAnUnaskedStopLetsItFinish) {
  server_->AddFile("stalled.bin", Body('s'));
  server_->StallMidBody("stalled.bin");
  server_->AddFile("whole.bin", Body('w'));

  std::atomic<bool> stop{false};
  HttpClient http({}, [&stop] { return stop.load(); });
  const std::string target = folder_ / "stalled.bin";
  auto transfer = std::async(std::launch::async,
                             [&] { return http.Download(server_->Url("stalled.bin"), target); });
  ASSERT_TRUE(server_->WaitForRunning(1));
  // The first half is on its way: the transfer is mid-body, not waiting to connect.
  ASSERT_EQ(transfer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);

  const Clock::time_point stopped = Clock::now();
  stop = true;
  ASSERT_EQ(transfer.wait_for(kPromptly), std::future_status::ready);
  EXPECT_LT(ReportElapsed("stalled transfer ended after the stop", stopped), 1000);
  EXPECT_FALSE(transfer.get());

  // The same client, its stop not asked, takes a whole body.
  stop = false;
  const std::string whole = folder_ / "whole.bin";
  EXPECT_TRUE(http.Download(server_->Url("whole.bin"), whole));
  EXPECT_EQ(ReadFileBytes(whole), Body('w'));
}

TEST_F(TransferStopTest, AStoppedFetcherKeepsNothingOfItsPicture) {
  fs::create_directories(folder_.Path() / "cache");
  CacheFolder = folder_ / "cache/";
  server_->AddFile("p/a.jpg", Body('a'));
  server_->StallMidBody("p/a.jpg");
  FetcherPoolState pool;
  GetPicThread fetcher(window_, pool, HttpTimeouts{}, window_.FinishHook());
  const auto tally = std::make_shared<FetchTally>();
  fetcher.SetJob(server_->Url("p/a.jpg"), "caption", 42, "pic_new", tally);
  fetcher.AssignTask(folder_ / "b1.db", "pic_new", "Block", "Cats", "");
  ASSERT_TRUE(server_->WaitForRunning(1));

  const Clock::time_point stopped = Clock::now();
  fetcher.Stop();
  ASSERT_TRUE(dispatcher_.RunUntil([&] { return fetcher.Finished(); }, kPromptly));
  ReportElapsed("fetcher ended after its stop", stopped);

  EXPECT_EQ(tally->Failed, 1);
  EXPECT_EQ(tally->Fetched, 0);
  EXPECT_EQ(FolderEntries(folder_.Path() / "cache"), std::set<std::string>{});
  EXPECT_TRUE(window_.Calls().empty());
}

TEST_F(TransferStopTest, AStoppedPreviewWorkerKeepsTheEarlierCopy) {
  fs::create_directories(folder_.Path() / "cache");
  CacheFolder = folder_ / "cache/";
  server_->AddFile("img/a.jpg", Body('n'));
  server_->StallMidBody("img/a.jpg");
  const std::string catalogue = folder_ / "b.db";
  fixture::WriteCatalogue(catalogue, {{.id = 57, .durl = server_->Url("img/a.jpg")}});
  // A copy from an earlier run, with validators: the worker asks the server about it.
  const std::string cached = CacheFolder + "057a.jpg";
  WriteFileBytes(cached, "earlier copy");
  ASSERT_TRUE(KeepValidators(cached, {"\"v1\"", ""}));

  GetBtnImgThread worker(window_, 0, catalogue, HttpTimeouts{}, window_.FinishHook());
  worker.Start();
  ASSERT_TRUE(server_->WaitForRunning(1));
  const Clock::time_point stopped = Clock::now();
  worker.Stop();
  ASSERT_TRUE(dispatcher_.RunUntil([&] { return worker.Finished(); }, kPromptly));
  ReportElapsed("preview worker ended after its stop", stopped);

  EXPECT_EQ(ReadFileBytes(cached), "earlier copy");
  EXPECT_FALSE(fs::exists(cached + "~"));
  EXPECT_TRUE(window_.Calls().empty());
}

TEST_F(TransferStopTest, ACutLinkEndsTheCatalogueDownloadAndKeepsTheEarlierCatalogue) {
  fs::create_directories(folder_.Path() / "app");
  const std::string catalogue = folder_ / "app/b1.db";
  WriteFileBytes(catalogue, "earlier catalogue");
  server_->AddFile("db/b1.pak", Packed(Body('c')));
  server_->StallMidBody("db/b1.pak");
  const auto link = std::make_shared<WindowLink>(window_);
  GetDBThread::Launch(link, 0, server_->Url("db/b1.pak"), catalogue, {}, window_.FinishHook());
  ASSERT_TRUE(server_->WaitForRunning(1));

  const Clock::time_point cut = Clock::now();
  link->Cut();
  ASSERT_TRUE(dispatcher_.RunUntil([&] { return window_.FinishedWorkers() == 1; }, kPromptly));
  ReportElapsed("catalogue download ended after the cut", cut);

  EXPECT_EQ(ReadFileBytes(catalogue), "earlier catalogue");
  EXPECT_EQ(FolderEntries(folder_.Path() / "app"), std::set<std::string>{"b1.db"});
  // The window heard nothing: the earlier catalogue made no block ready.
  EXPECT_TRUE(window_.Calls().empty());
}

}  // namespace

}  // namespace tessivar
