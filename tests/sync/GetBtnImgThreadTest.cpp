#include "sync/GetBtnImgThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "sync/RecordingWindow.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using synctest::RecordingWindow;
using synctest::WindowCall;
using testsupport::ContentServer;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

struct Row {
  int id;
  std::optional<std::string> durl;
};

// A catalogue file with these rows.
void WriteCatalogue(const std::string& path, const std::vector<Row>& rows) {
  fixture::CatalogueWriter writer(path);
  for (const Row& row : rows) writer.Add({.id = row.id, .durl = row.durl});
  writer.Commit();
}

TEST(PreviewImageFileName, JoinsBlockIdAndUrlName) {
  const struct {
    int block;
    int id;
    const char* url;
    const char* expected;
  } cases[] = {
      {0, 57, "http://host/img/a.jpg", "057a.jpg"},
      {0, 57, "http://host/img/", "057"},
      {0, 57, "a.jpg", "057a.jpg"},
      // Different blocks and IDs may meet in one name; that is how the cache is named.
      {1, 23, "http://host/x/b.jpg", "123b.jpg"},
      {12, 3, "http://host/y/b.jpg", "123b.jpg"},
      {0, 5, "http://host/..", "05.."},
      // Not a plain name: never used.
      {0, 5, "http://host/..\\..\\evil.jpg", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PreviewImageFileName(c.block, c.id, c.url), c.expected) << c.url;
}

class GetBtnImgThreadTest : public ::testing::Test {
 protected:
  GetBtnImgThreadTest() {
    fs::create_directories(folder_.Path() / "cache");
    CacheFolder = folder_ / "cache/";
  }
  ~GetBtnImgThreadTest() override { StopWorker(); }

  std::string Catalogue() const { return folder_ / "b.db"; }
  std::string Cached(const std::string& name) const { return CacheFolder + name; }

  void StartWorker(int blockIndex = 0) {
    worker_ = std::make_unique<GetBtnImgThread>(window_, blockIndex, Catalogue(), HttpTimeouts{},
                                                window_.FinishHook());
    worker_->Start();
  }

  // Stops the worker while running the window's steps, so a worker waiting in
  // one is not left hanging, then joins it.
  void StopWorker() {
    if (!worker_) return;
    worker_->Stop();
    EXPECT_TRUE(dispatcher_.RunUntil([&] { return window_.FinishedWorkers() == 1; }));
    worker_.reset();
  }

  // Runs the window's steps until `count` previews have been offered.
  void WaitForOffers(std::size_t count) {
    ASSERT_TRUE(dispatcher_.RunUntil([&] { return window_.Calls().size() >= count; }));
  }

  // The row IDs of the offers so far, in order.
  std::vector<int> OfferedIds() const {
    std::vector<int> ids;
    for (const WindowCall& call : window_.Calls()) ids.push_back(call.id);
    return ids;
  }

  TempFolder folder_;
  const apptest::SavedEnvironment savedEnvironment_;
  std::unique_ptr<ContentServer> server_ = std::make_unique<ContentServer>(folder_.Path() / "site");
  testsupport::QueueDispatcher dispatcher_;
  RecordingWindow window_;
  std::unique_ptr<GetBtnImgThread> worker_;
};

TEST_F(GetBtnImgThreadTest, DownloadsMissingImagesAndOffersThemHighestIdFirst) {
  server_->AddFile("img/a.jpg", "image a");
  server_->AddFile("img/b.jpg", "image b");
  WriteFileBytes(Cached("161c.jpg"), "cached c");
  WriteCatalogue(Catalogue(), {{57, server_->Url("img/a.jpg")},
                               {58, std::nullopt},
                               {59, ""},
                               {60, server_->Url("img/b.jpg")},
                               {61, server_->Url("img/c.jpg")},
                               {62, server_->Url("img/..\\evil.jpg")}});

  StartWorker(1);
  WaitForOffers(3);

  EXPECT_EQ(window_.Calls(), (std::vector<WindowCall>{
                                 {"SetPreviewImage", 1, Cached("161c.jpg"), true, "cached c", 61},
                                 {"SetPreviewImage", 1, Cached("160b.jpg"), true, "image b", 60},
                                 {"SetPreviewImage", 1, Cached("157a.jpg"), true, "image a", 57},
                             }));
  // The cached image, which keeps no validators, costs no request; the name
  // that is not plain is never fetched. The downloads keep the server's validators.
  const std::vector<std::string> requested = server_->RequestedPaths();
  EXPECT_EQ(std::set<std::string>(requested.begin(), requested.end()),
            (std::set<std::string>{"/img/a.jpg", "/img/b.jpg"}));
  EXPECT_EQ(testsupport::FolderEntries(CacheFolder),
            (std::set<std::string>{"157a.jpg", "157a.jpg:validators", "160b.jpg",
                                   "160b.jpg:validators", "161c.jpg"}));
}

// Two requests before the worker gets round to them make one restarted pass.
TEST_F(GetBtnImgThreadTest, TwoRestartsMakeOnePass) {
  for (const char* name : {"057a.jpg", "058b.jpg", "059c.jpg"}) WriteFileBytes(Cached(name), name);
  WriteCatalogue(Catalogue(),
                 {{57, "http://x/a.jpg"}, {58, "http://x/b.jpg"}, {59, "http://x/c.jpg"}});
  bool restarted = false;
  window_.OnPreviewImage([&](int) {
    if (restarted) return;
    restarted = true;
    worker_->RestartPass();
    worker_->RestartPass();
  });

  StartWorker();
  WaitForOffers(4);
  // A leftover signal would start a third pass instead of the wait: its
  // first offer would come before the worker settles.
  ASSERT_TRUE(dispatcher_.RunUntil([&] { return worker_->WaitingForPass(); }));
  EXPECT_EQ(window_.Calls().size(), 4u);
  // One more request makes exactly one more pass.
  worker_->RestartPass();
  WaitForOffers(7);
  ASSERT_TRUE(dispatcher_.RunUntil(
      [&] { return worker_->WaitingForPass() && window_.Calls().size() >= 7; }));
  StopWorker();

  EXPECT_EQ(OfferedIds(), (std::vector<int>{59, 59, 58, 57, 59, 58, 57}));
}

// An image whose download was running when the block was opened again is not
// offered then; the restarted pass finds it in the cache.
TEST_F(GetBtnImgThreadTest, RestartDuringADownloadOffersTheImageFromTheCache) {
  WriteFileBytes(Cached("060b.jpg"), "cached b");
  server_->AddFile("img/a.jpg", "image a");
  server_->Stall("img/a.jpg");
  WriteCatalogue(Catalogue(), {{57, server_->Url("img/a.jpg")}, {60, "http://x/b.jpg"}});

  StartWorker();
  WaitForOffers(1);
  ASSERT_TRUE(server_->WaitForRunning(1));
  worker_->RestartPass();
  server_->ClearFault("img/a.jpg");
  WaitForOffers(3);
  StopWorker();

  EXPECT_EQ(window_.Calls(), (std::vector<WindowCall>{
                                 {"SetPreviewImage", 0, Cached("060b.jpg"), true, "cached b", 60},
                                 {"SetPreviewImage", 0, Cached("060b.jpg"), true, "cached b", 60},
                                 {"SetPreviewImage", 0, Cached("057a.jpg"), true, "image a", 57},
                             }));
  EXPECT_EQ(server_->Requests().size(), 1u);
}

TEST_F(GetBtnImgThreadTest, WithoutNetworkCachedImagesAreOfferedOnEveryPass) {
  WriteFileBytes(Cached("057a.jpg"), "cached a");
  WriteCatalogue(Catalogue(), {{57, server_->Url("img/a.jpg")}, {60, server_->Url("img/b.jpg")}});
  server_.reset();  // the port now refuses

  StartWorker();
  WaitForOffers(1);
  worker_->RestartPass();
  WaitForOffers(2);
  worker_->RestartPass();
  WaitForOffers(3);
  StopWorker();

  EXPECT_EQ(OfferedIds(), (std::vector<int>{57, 57, 57}));
  EXPECT_FALSE(fs::exists(Cached("060b.jpg")));
}

// A broken just-downloaded image is skipped; a broken cached one ends the worker.
TEST_F(GetBtnImgThreadTest, WindowErrorEndsTheWorkerOnlyForACachedImage) {
  server_->AddFile("img/b.jpg", "image b");
  WriteFileBytes(Cached("057a.jpg"), "cached a");
  WriteCatalogue(Catalogue(), {{57, "http://x/a.jpg"}, {60, server_->Url("img/b.jpg")}});
  window_.OnPreviewImage([](int id) {
    if (id == 60) throw std::runtime_error("not an image");
  });

  StartWorker();
  WaitForOffers(2);
  EXPECT_EQ(window_.FinishedWorkers(), 0);
  worker_->RestartPass();
  ASSERT_TRUE(dispatcher_.RunUntil([&] { return window_.FinishedWorkers() == 1; }));

  EXPECT_EQ(OfferedIds(), (std::vector<int>{60, 57, 60}));
}

TEST_F(GetBtnImgThreadTest, EndsAtOnceWithoutAList) {
  const struct {
    const char* name;
    bool catalogue;
  } cases[] = {{"no rows with a URL", true}, {"no catalogue", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    RecordingWindow window;
    const std::string catalogue = folder / "b.db";
    if (c.catalogue) WriteCatalogue(catalogue, {{1, std::nullopt}, {2, ""}});

    GetBtnImgThread worker(window, 0, catalogue, HttpTimeouts{}, window.FinishHook());
    worker.Start();
    worker.WaitFor();
    // Asking for a pass of an ended worker does nothing.
    worker.RestartPass();

    EXPECT_EQ(window.FinishedWorkers(), 1);
    EXPECT_TRUE(window.Calls().empty());
  }
  EXPECT_TRUE(server_->Requests().empty());
}

}  // namespace

}  // namespace tessivar
