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
    fs::create_directories(folder.Path() / "cache");
    CacheFolder = folder / "cache/";
  }
  ~GetBtnImgThreadTest() override { StopWorker(); }

  std::string Catalogue() const { return folder / "b.db"; }
  std::string Cached(const std::string& name) const { return CacheFolder + name; }

  void StartWorker(int blockIndex = 0) {
    worker = std::make_unique<GetBtnImgThread>(window, blockIndex, Catalogue(), HttpTimeouts{},
                                               window.FinishHook());
    worker->Start();
  }

  // Stops the worker while running the window's steps, so a worker waiting in
  // one is not left hanging, then joins it.
  void StopWorker() {
    if (!worker) return;
    worker->Stop();
    EXPECT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));
    worker.reset();
  }

  // Runs the window's steps until `count` previews have been offered.
  void WaitForOffers(std::size_t count) {
    ASSERT_TRUE(dispatcher.RunUntil([&] { return window.Calls().size() >= count; }));
  }

  // The row IDs of the offers so far, in order.
  std::vector<int> OfferedIds() const {
    std::vector<int> ids;
    for (const WindowCall& call : window.Calls()) ids.push_back(call.id);
    return ids;
  }

  TempFolder folder;
  const apptest::SavedEnvironment savedEnvironment;
  std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>(folder.Path() / "site");
  testsupport::QueueDispatcher dispatcher;
  RecordingWindow window;
  std::unique_ptr<GetBtnImgThread> worker;
};

TEST_F(GetBtnImgThreadTest, DownloadsMissingImagesAndOffersThemHighestIdFirst) {
  server->AddFile("img/a.jpg", "image a");
  server->AddFile("img/b.jpg", "image b");
  WriteFileBytes(Cached("161c.jpg"), "cached c");
  WriteCatalogue(Catalogue(), {{57, server->Url("img/a.jpg")},
                               {58, std::nullopt},
                               {59, ""},
                               {60, server->Url("img/b.jpg")},
                               {61, server->Url("img/c.jpg")},
                               {62, server->Url("img/..\\evil.jpg")}});

  StartWorker(1);
  WaitForOffers(3);

  EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{
                                {"SetPreviewImage", 1, Cached("161c.jpg"), true, "cached c", 61},
                                {"SetPreviewImage", 1, Cached("160b.jpg"), true, "image b", 60},
                                {"SetPreviewImage", 1, Cached("157a.jpg"), true, "image a", 57},
                            }));
  // The cached image, which keeps no validators, costs no request; the name
  // that is not plain is never fetched. The downloads keep the server's validators.
  const std::vector<std::string> requested = server->RequestedPaths();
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
  window.OnPreviewImage([&](int) {
    if (restarted) return;
    restarted = true;
    worker->RestartPass();
    worker->RestartPass();
  });

  StartWorker();
  WaitForOffers(4);
  // A leftover signal would start a third pass instead of the wait: its
  // first offer would come before the worker settles.
  ASSERT_TRUE(dispatcher.RunUntil([&] { return worker->WaitingForPass(); }));
  EXPECT_EQ(window.Calls().size(), 4u);
  // One more request makes exactly one more pass.
  worker->RestartPass();
  WaitForOffers(7);
  ASSERT_TRUE(
      dispatcher.RunUntil([&] { return worker->WaitingForPass() && window.Calls().size() >= 7; }));
  StopWorker();

  EXPECT_EQ(OfferedIds(), (std::vector<int>{59, 59, 58, 57, 59, 58, 57}));
}

// An image whose download was running when the block was opened again is not
// offered then; the restarted pass finds it in the cache.
TEST_F(GetBtnImgThreadTest, RestartDuringADownloadOffersTheImageFromTheCache) {
  WriteFileBytes(Cached("060b.jpg"), "cached b");
  server->AddFile("img/a.jpg", "image a");
  server->Stall("img/a.jpg");
  WriteCatalogue(Catalogue(), {{57, server->Url("img/a.jpg")}, {60, "http://x/b.jpg"}});

  StartWorker();
  WaitForOffers(1);
  ASSERT_TRUE(server->WaitForRunning(1));
  worker->RestartPass();
  server->ClearFault("img/a.jpg");
  WaitForOffers(3);
  StopWorker();

  EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{
                                {"SetPreviewImage", 0, Cached("060b.jpg"), true, "cached b", 60},
                                {"SetPreviewImage", 0, Cached("060b.jpg"), true, "cached b", 60},
                                {"SetPreviewImage", 0, Cached("057a.jpg"), true, "image a", 57},
                            }));
  EXPECT_EQ(server->Requests().size(), 1u);
}

TEST_F(GetBtnImgThreadTest, WithoutNetworkCachedImagesAreOfferedOnEveryPass) {
  WriteFileBytes(Cached("057a.jpg"), "cached a");
  WriteCatalogue(Catalogue(), {{57, server->Url("img/a.jpg")}, {60, server->Url("img/b.jpg")}});
  server.reset();  // the port now refuses

  StartWorker();
  WaitForOffers(1);
  worker->RestartPass();
  WaitForOffers(2);
  worker->RestartPass();
  WaitForOffers(3);
  StopWorker();

  EXPECT_EQ(OfferedIds(), (std::vector<int>{57, 57, 57}));
  EXPECT_FALSE(fs::exists(Cached("060b.jpg")));
}

// A broken just-downloaded image is skipped; a broken cached one ends the worker.
TEST_F(GetBtnImgThreadTest, WindowErrorEndsTheWorkerOnlyForACachedImage) {
  server->AddFile("img/b.jpg", "image b");
  WriteFileBytes(Cached("057a.jpg"), "cached a");
  WriteCatalogue(Catalogue(), {{57, "http://x/a.jpg"}, {60, server->Url("img/b.jpg")}});
  window.OnPreviewImage([](int id) {
    if (id == 60) throw std::runtime_error("not an image");
  });

  StartWorker();
  WaitForOffers(2);
  EXPECT_EQ(window.FinishedWorkers(), 0);
  worker->RestartPass();
  ASSERT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));

  EXPECT_EQ(OfferedIds(), (std::vector<int>{60, 57, 60}));
}

TEST_F(GetBtnImgThreadTest, EndsAtOnceWithoutAList) {
  const struct {
    const char* name;
    bool catalogue;
  } cases[] = {{"no rows with a URL", true}, {"no catalogue", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder caseFolder;
    RecordingWindow caseWindow;
    const std::string catalogue = caseFolder / "b.db";
    if (c.catalogue) WriteCatalogue(catalogue, {{1, std::nullopt}, {2, ""}});

    GetBtnImgThread caseWorker(caseWindow, 0, catalogue, HttpTimeouts{}, caseWindow.FinishHook());
    caseWorker.Start();
    caseWorker.WaitFor();
    // Asking for a pass of an ended worker does nothing.
    caseWorker.RestartPass();

    EXPECT_EQ(caseWindow.FinishedWorkers(), 1);
    EXPECT_TRUE(caseWindow.Calls().empty());
  }
  EXPECT_TRUE(server->Requests().empty());
}

}  // namespace

}  // namespace tessivar
