#include "sync/PreviewPass.h"
#include "sync/PreviewPassPool.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// How many threads the process has now.
std::size_t ProcessThreads() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

class PreviewPassTest : public ::testing::Test {
 protected:
  PreviewPassTest() {
    fs::create_directories(folder.Path() / "cache");
    CacheFolder = folder / "cache/";
  }
  ~PreviewPassTest() override { StopPool(); }

  std::string Catalogue(int blockIndex = 0) const {
    return folder / ("b" + std::to_string(blockIndex) + ".db");
  }
  std::string Cached(const std::string& name) const { return CacheFolder + name; }

  void StartPool(int threads = PreviewPassPool::kThreads) {
    pool = std::make_unique<PreviewPassPool>(window, HttpTimeouts{}, threads);
  }
  // A pool of its own for the block, unless one is running.
  void AddBlock(int blockIndex = 0) {
    if (!pool) StartPool();
    pool->AddBlock(blockIndex, Catalogue(blockIndex));
  }

  // Stops the pool while running the window's steps, so a pass waiting in
  // one is not left hanging, then joins it.
  void StopPool() {
    if (!pool) return;
    pool->Stop();
    EXPECT_TRUE(dispatcher.RunUntil([&] { return pool->Finished(); }));
    pool.reset();
  }

  // Runs the window's steps until `count` previews have been offered.
  void WaitForOffers(std::size_t count) {
    ASSERT_TRUE(dispatcher.RunUntil([&] { return window.Calls().size() >= count; }));
  }
  void WaitForPass(int blockIndex = 0) {
    ASSERT_TRUE(dispatcher.RunUntil([&] { return pool->WaitingForPass(blockIndex); }));
  }

  // The row IDs of the offers so far, in order.
  std::vector<int> OfferedIds() const {
    std::vector<int> ids;
    for (const WindowCall& call : window.Calls()) ids.push_back(call.id);
    return ids;
  }
  // The block and row of the offers so far, in order.
  std::vector<std::pair<int, int>> OfferedEntries() const {
    std::vector<std::pair<int, int>> entries;
    for (const WindowCall& call : window.Calls()) entries.emplace_back(call.blockIndex, call.id);
    return entries;
  }

  TempFolder folder;
  const apptest::SavedEnvironment savedEnvironment;
  std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>(folder.Path() / "site");
  testsupport::QueueDispatcher dispatcher;
  RecordingWindow window;
  std::unique_ptr<PreviewPassPool> pool;
};

TEST_F(PreviewPassTest, DownloadsMissingImagesAndOffersThemHighestIdFirst) {
  server->AddFile("img/a.jpg", "image a");
  server->AddFile("img/b.jpg", "image b");
  WriteFileBytes(Cached("161c.jpg"), "cached c");
  WriteCatalogue(Catalogue(1), {{57, server->Url("img/a.jpg")},
                                {58, std::nullopt},
                                {59, ""},
                                {60, server->Url("img/b.jpg")},
                                {61, server->Url("img/c.jpg")},
                                {62, server->Url("img/..\\evil.jpg")}});

  AddBlock(1);
  WaitForPass(1);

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

// Two requests before the pass gets round to them make one restarted pass,
// and with threads free none of them runs the block's pass a second time.
TEST_F(PreviewPassTest, TwoRestartsMakeOnePass) {
  for (const char* name : {"057a.jpg", "058b.jpg", "059c.jpg"}) WriteFileBytes(Cached(name), name);
  WriteCatalogue(Catalogue(),
                 {{57, "http://x/a.jpg"}, {58, "http://x/b.jpg"}, {59, "http://x/c.jpg"}});
  bool restarted = false;
  window.OnPreviewImage([&](int) {
    if (restarted) return;
    restarted = true;
    pool->RestartPass(0);
    pool->RestartPass(0);
  });

  AddBlock();
  WaitForOffers(4);
  // A leftover request would start a third pass instead of the wait: its
  // first offer would come before the block settles.
  WaitForPass();
  EXPECT_EQ(window.Calls().size(), 4u);
  // One more request makes exactly one more pass.
  pool->RestartPass(0);
  WaitForOffers(7);
  ASSERT_TRUE(
      dispatcher.RunUntil([&] { return pool->WaitingForPass(0) && window.Calls().size() >= 7; }));
  StopPool();

  EXPECT_EQ(OfferedIds(), (std::vector<int>{59, 59, 58, 57, 59, 58, 57}));
}

// An image whose download was running when the block was opened again is not
// offered then; the restarted pass finds it in the cache, and runs at once
// after the entry in hand, before the pass of another block waiting.
TEST_F(PreviewPassTest, RestartDuringADownloadOffersTheImageFromTheCache) {
  WriteFileBytes(Cached("060b.jpg"), "cached b");
  WriteFileBytes(Cached("170c.jpg"), "cached c");
  server->AddFile("img/a.jpg", "image a");
  server->Stall("img/a.jpg");
  WriteCatalogue(Catalogue(0), {{57, server->Url("img/a.jpg")}, {60, "http://x/b.jpg"}});
  WriteCatalogue(Catalogue(1), {{70, "http://x/c.jpg"}});

  StartPool(1);
  AddBlock(0);
  WaitForOffers(1);
  ASSERT_TRUE(server->WaitForRunning(1));
  AddBlock(1);
  pool->RestartPass(0);
  server->ClearFault("img/a.jpg");
  WaitForOffers(4);
  StopPool();

  EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{
                                {"SetPreviewImage", 0, Cached("060b.jpg"), true, "cached b", 60},
                                {"SetPreviewImage", 0, Cached("060b.jpg"), true, "cached b", 60},
                                {"SetPreviewImage", 0, Cached("057a.jpg"), true, "image a", 57},
                                {"SetPreviewImage", 1, Cached("170c.jpg"), true, "cached c", 70},
                            }));
  EXPECT_EQ(server->Requests().size(), 1u);
}

// The grid just built gets its images first: the open block's pass is taken
// before the passes waiting, and a pass of another block in hand gives up
// its thread for it after the entry in hand, to go on right after it.
TEST_F(PreviewPassTest, TheOpenBlocksPassGoesBeforeThePassesWaiting) {
  server->AddFile("img/a.jpg", "image a");
  server->Stall("img/a.jpg");
  WriteCatalogue(Catalogue(0), {{2, server->Url("img/a.jpg")}, {1, "http://x/b.jpg"}});
  WriteFileBytes(Cached("01b.jpg"), "cached b");
  for (int block = 1; block <= 3; ++block) {
    WriteCatalogue(Catalogue(block), {{5, "http://x/c.jpg"}, {4, "http://x/d.jpg"}});
    WriteFileBytes(Cached(std::to_string(block) + "5c.jpg"), "cached c");
    WriteFileBytes(Cached(std::to_string(block) + "4d.jpg"), "cached d");
  }

  StartPool(1);
  for (int block = 0; block <= 3; ++block) AddBlock(block);
  ASSERT_TRUE(server->WaitForRunning(1));
  pool->RestartPass(3);
  server->ClearFault("img/a.jpg");
  for (int block = 0; block <= 3; ++block) WaitForPass(block);

  EXPECT_EQ(OfferedEntries(), (std::vector<std::pair<int, int>>{
                                  {0, 2}, {3, 5}, {3, 4}, {0, 1}, {1, 5}, {1, 4}, {2, 5}, {2, 4}}));
}

// While catalogue downloads are left only the open block's pass runs, however
// many threads are free; the other blocks' passes begin once the last
// download has ended.
TEST_F(PreviewPassTest, OnlyTheOpenBlocksPassRunsWhileCataloguesAreLeft) {
  for (int block = 0; block <= 2; ++block) {
    WriteCatalogue(Catalogue(block), {{5, "http://x/c.jpg"}});
    WriteFileBytes(Cached(std::to_string(block) + "5c.jpg"), "cached c");
  }
  const auto catalogues = std::make_shared<CatalogueBacklog>();
  catalogues->Add();
  pool = std::make_unique<PreviewPassPool>(window, HttpTimeouts{}, PreviewPassPool::kThreads,
                                           catalogues);
  for (int block = 0; block <= 2; ++block) AddBlock(block);
  pool->RestartPass(2);
  WaitForPass(2);
  EXPECT_FALSE(pool->WaitingForPass(0));
  EXPECT_FALSE(pool->WaitingForPass(1));
  EXPECT_EQ(OfferedEntries(), (std::vector<std::pair<int, int>>{{2, 5}}));

  catalogues->Ended();
  WaitForPass(0);
  WaitForPass(1);
  EXPECT_EQ(window.Calls().size(), 3U);
}

TEST_F(PreviewPassTest, WithoutNetworkCachedImagesAreOfferedOnEveryPass) {
  WriteFileBytes(Cached("057a.jpg"), "cached a");
  WriteCatalogue(Catalogue(), {{57, server->Url("img/a.jpg")}, {60, server->Url("img/b.jpg")}});
  server.reset();  // the port now refuses

  AddBlock();
  WaitForOffers(1);
  pool->RestartPass(0);
  WaitForOffers(2);
  pool->RestartPass(0);
  WaitForOffers(3);
  StopPool();

  EXPECT_EQ(OfferedIds(), (std::vector<int>{57, 57, 57}));
  EXPECT_FALSE(fs::exists(Cached("060b.jpg")));
}

// A broken just-downloaded image is skipped; a broken cached one ends the
// block's passes, and the pool goes on with the other blocks.
TEST_F(PreviewPassTest, WindowErrorEndsTheBlockOnlyForACachedImage) {
  server->AddFile("img/b.jpg", "image b");
  WriteFileBytes(Cached("057a.jpg"), "cached a");
  WriteFileBytes(Cached("180c.jpg"), "cached c");
  WriteCatalogue(Catalogue(0), {{57, "http://x/a.jpg"}, {60, server->Url("img/b.jpg")}});
  WriteCatalogue(Catalogue(1), {{80, "http://x/c.jpg"}});
  window.OnPreviewImage([](int id) {
    if (id == 60) throw std::runtime_error("not an image");
  });

  StartPool(1);
  AddBlock(0);
  WaitForPass(0);
  EXPECT_EQ(OfferedIds(), (std::vector<int>{60, 57}));
  pool->RestartPass(0);
  ASSERT_TRUE(dispatcher.RunUntil([&] { return pool->Ended(0); }));
  pool->RestartPass(0);
  AddBlock(1);
  WaitForPass(1);

  EXPECT_EQ(OfferedIds(), (std::vector<int>{60, 57, 60, 80}));
}

TEST_F(PreviewPassTest, ABlockWithoutAListEndsAtOnce) {
  const struct {
    const char* name;
    bool catalogue;
  } cases[] = {{"no rows with a URL", true}, {"no catalogue", false}};
  StartPool();
  for (int block = 0; block < 2; ++block) {
    const auto& c = cases[block];
    SCOPED_TRACE(c.name);
    if (c.catalogue) WriteCatalogue(Catalogue(block), {{1, std::nullopt}, {2, ""}});

    AddBlock(block);
    ASSERT_TRUE(dispatcher.RunUntil([&] { return pool->Ended(block); }));
    // Asking for a pass of an ended block does nothing.
    pool->RestartPass(block);

    EXPECT_TRUE(pool->Ended(block));
    EXPECT_TRUE(window.Calls().empty());
  }
  EXPECT_TRUE(server->Requests().empty());
}

// However many blocks the site has, their passes run on the pool's threads:
// none is started for a block.
TEST_F(PreviewPassTest, ManyBlocksAreServedByThePoolsThreads) {
  constexpr int kBlocks = 200;
  for (int block = 0; block < kBlocks; ++block) {
    const std::string name = "img/p" + std::to_string(block) + ".jpg";
    server->AddFile(name, "image " + std::to_string(block));
    WriteCatalogue(Catalogue(block), {{1, server->Url(name)}});
  }
  const std::size_t before = ProcessThreads();
  std::size_t most = 0;
  window.OnPreviewImage([&](int) { most = std::max(most, ProcessThreads()); });

  StartPool();
  for (int block = 0; block < kBlocks; ++block) AddBlock(block);
  ASSERT_TRUE(dispatcher.RunUntil([&] {
    for (int block = 0; block < kBlocks; ++block)
      if (!pool->WaitingForPass(block)) return false;
    return true;
  }));

  EXPECT_LE(most, before + PreviewPassPool::kThreads);
  EXPECT_EQ(server->Requests().size(), static_cast<std::size_t>(kBlocks));
  std::set<int> blocksWithTheirImage;
  for (const WindowCall& call : window.Calls())
    if (call.fileContent == "image " + std::to_string(call.blockIndex))
      blocksWithTheirImage.insert(call.blockIndex);
  EXPECT_EQ(blocksWithTheirImage.size(), static_cast<std::size_t>(kBlocks));
}

}  // namespace

}  // namespace tessivar
