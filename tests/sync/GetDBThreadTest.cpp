#include "sync/GetDBThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/HostileCatalogues.h"
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "sync/RecordingWindow.h"
#include "sync/WorkQueue.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using synctest::DamagedPacked;
using synctest::Packed;
using synctest::RecordingWindow;
using synctest::WindowCall;
using testsupport::ContentServer;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// The bytes of a real catalogue whose one row tells it apart by `seed`.
std::string CatalogueBytes(char seed) {
  TempFolder folder;
  fixture::WriteCatalogue(folder / "c.db", {{.id = 1, .t1 = "A", .t2 = std::string(40, seed)}});
  return ReadFileBytes(folder / "c.db");
}

// A catalogue bound small enough for the tests to pass it cheaply.
constexpr std::uint64_t kBound = 256 * 1024;

class GetDBThreadTest : public ::testing::Test {
 protected:
  GetDBThreadTest() { fs::create_directories(folder.Path() / "app"); }

  std::string Catalogue(const std::string& name = "b1.db") const {
    return folder / ("app/" + name);
  }

  // Runs the window's steps until `count` workers are gone.
  void WaitForWorkers(int count) {
    ASSERT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == count; }));
  }

  TempFolder folder;
  std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>(folder.Path() / "site");
  testsupport::QueueDispatcher dispatcher;
  RecordingWindow window;
};

TEST(ReplaceFileExtension, ReplacesOnlyTheFileNamesExtension) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"b1.db", "b1.td1"},
      {"b1", "b1.td1"},
      {"/app/b1.db", "/app/b1.td1"},
      {"dir.v2/b1", "dir.v2/b1.td1"},
      {"dir.v2/b1.db", "dir.v2/b1.td1"},
      {"b1.tar.db", "b1.tar.td1"},
      {"b1.", "b1.td1"},
      {".hidden", ".hidden.td1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceFileExtension(c.path, ".td1"), c.expected) << c.path;
}

TEST_F(GetDBThreadTest, ReplacesTheCatalogueAndReportsItsArrival) {
  WriteFileBytes(Catalogue(), CatalogueBytes('o'));
  server->AddFile("db/b1.pak", Packed(CatalogueBytes('n')));

  GetDBThread::Launch(window, 3, server->Url("db/b1.pak"), Catalogue(), {}, window.FinishHook());
  WaitForWorkers(1);

  EXPECT_EQ(
      window.Calls(),
      (std::vector<WindowCall>{{"CatalogueArrived", 3, Catalogue(), true, CatalogueBytes('n')}}));
  // Neither the download nor the unpacked file is left behind; the server's
  // validators are kept beside the catalogue.
  EXPECT_EQ(FolderEntries(folder.Path() / "app"),
            (std::set<std::string>{"b1.db", "b1.db:validators"}));
}

// The download goes beside the catalogue, its extension replaced (or one
// appended); seen while the server holds the body back.
TEST_F(GetDBThreadTest, DownloadsUnderTheCataloguesWorkName) {
  const struct {
    const char* catalogue;
    const char* download;
  } cases[] = {{"b1.db", "b1.td1"}, {"b2", "b2.td1"}};
  server->AddFile("db/b.pak", Packed(CatalogueBytes('n')));
  server->Stall("db/b.pak");
  int workers = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.catalogue);
    GetDBThread::Launch(window, workers, server->Url("db/b.pak"), Catalogue(c.catalogue), {},
                        window.FinishHook());
    ++workers;
    ASSERT_TRUE(server->WaitForRunning(workers));
    EXPECT_TRUE(fs::exists(Catalogue(c.download)));
  }
  server->ClearFault("db/b.pak");
  WaitForWorkers(workers);

  EXPECT_EQ(window.Calls().size(), 2u);
  EXPECT_EQ(ReadFileBytes(Catalogue("b2")), CatalogueBytes('n'));
  EXPECT_EQ(FolderEntries(folder.Path() / "app"),
            (std::set<std::string>{"b1.db", "b1.db:validators", "b2", "b2:validators"}));
}

// Whatever goes wrong with the download, an earlier catalogue stays whole and
// makes the block ready; without one the block never becomes ready. No work
// file is left either way.
TEST_F(GetDBThreadTest, FailedDownloadOrUnpackKeepsTheEarlierCatalogue) {
  enum class Fault { ServerDown, HttpError, CutShort, Damaged };
  const struct {
    const char* name;
    Fault fault;
    bool earlierCatalogue;
  } cases[] = {
      {"server down, earlier catalogue", Fault::ServerDown, true},
      {"server down, no catalogue", Fault::ServerDown, false},
      {"HTTP error, earlier catalogue", Fault::HttpError, true},
      {"cut short, earlier catalogue", Fault::CutShort, true},
      {"cut short, no catalogue", Fault::CutShort, false},
      {"damaged, earlier catalogue", Fault::Damaged, true},
      {"damaged, no catalogue", Fault::Damaged, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder caseFolder;
    auto caseServer = std::make_unique<ContentServer>(caseFolder.Path() / "site");
    RecordingWindow caseWindow;
    const std::string catalogue = caseFolder / "b1.db";
    const std::string url = caseServer->Url("db/b1.pak");
    if (c.earlierCatalogue) WriteFileBytes(catalogue, CatalogueBytes('o'));
    switch (c.fault) {
      case Fault::ServerDown:
        caseServer.reset();
        break;
      case Fault::HttpError:
        caseServer->FailWith("db/b1.pak", 503);
        break;
      case Fault::CutShort:
        caseServer->AddFile("db/b1.pak", Packed(CatalogueBytes('n')));
        caseServer->CutShort("db/b1.pak");
        break;
      case Fault::Damaged:
        caseServer->AddFile("db/b1.pak", DamagedPacked(CatalogueBytes('n')));
        break;
    }

    GetDBThread::Launch(caseWindow, 1, url, catalogue, {}, caseWindow.FinishHook());
    ASSERT_TRUE(dispatcher.RunUntil([&] { return caseWindow.FinishedWorkers() == 1; }));

    if (c.earlierCatalogue) {
      EXPECT_EQ(
          caseWindow.Calls(),
          (std::vector<WindowCall>{{"CatalogueArrived", 1, catalogue, true, CatalogueBytes('o')}}));
    } else {
      EXPECT_TRUE(caseWindow.Calls().empty());
      EXPECT_FALSE(fs::exists(catalogue));
    }
    std::set<std::string> left = FolderEntries(caseFolder.Path());
    left.erase("site");
    EXPECT_EQ(left, c.earlierCatalogue ? std::set<std::string>{"b1.db"} : std::set<std::string>{});
  }
}

TEST_F(GetDBThreadTest, MissingUrlOrFileNameEndsAtOnce) {
  WriteFileBytes(Catalogue(), CatalogueBytes('o'));
  server->AddFile("db/b1.pak", Packed(CatalogueBytes('n')));
  const struct {
    std::string url;
    std::string catalogue;
  } cases[] = {
      {"", Catalogue()},
      {server->Url("db/b1.pak"), ""},
      {server->Url("db/b1.pak"), folder.Slashed() + "app/"},  // a block without db
  };
  for (const auto& c : cases)
    GetDBThread::Launch(window, 0, c.url, c.catalogue, {}, window.FinishHook());
  WaitForWorkers(static_cast<int>(std::size(cases)));

  EXPECT_TRUE(window.Calls().empty());
  EXPECT_TRUE(server->Requests().empty());
  EXPECT_EQ(FolderEntries(folder.Path() / "app"), std::set<std::string>{"b1.db"});
  EXPECT_EQ(ReadFileBytes(Catalogue()), CatalogueBytes('o'));
}

TEST_F(GetDBThreadTest, BlocksFetchTheirCataloguesSideBySide) {
  server->AddFile("db/a.pak", Packed(CatalogueBytes('a')));
  server->AddFile("db/b.pak", Packed(CatalogueBytes('b')));

  GetDBThread::Launch(window, 0, server->Url("db/a.pak"), Catalogue("a.db"), {},
                      window.FinishHook());
  GetDBThread::Launch(window, 1, server->Url("db/b.pak"), Catalogue("b.db"), {},
                      window.FinishHook());
  WaitForWorkers(2);

  std::vector<WindowCall> calls = window.Calls();
  ASSERT_EQ(calls.size(), 2u);
  if (calls[0].blockIndex == 1) std::swap(calls[0], calls[1]);
  EXPECT_EQ(calls[0],
            (WindowCall{"CatalogueArrived", 0, Catalogue("a.db"), true, CatalogueBytes('a')}));
  EXPECT_EQ(calls[1],
            (WindowCall{"CatalogueArrived", 1, Catalogue("b.db"), true, CatalogueBytes('b')}));
  EXPECT_EQ(FolderEntries(folder.Path() / "app"),
            (std::set<std::string>{"a.db", "a.db:validators", "b.db", "b.db:validators"}));
}

// A catalogue that is more than data, or larger than the bound, is refused
// like a damaged one: the earlier catalogue stays whole and makes the block
// ready, and nothing of the new one is left.
TEST_F(GetDBThreadTest, RefusedCataloguesLeaveTheEarlierOneInUse) {
  struct Case {
    std::string what;
    std::string packed;
  };
  std::vector<Case> cases;
  for (const auto& hostile : fixture::kHostileCatalogues) {
    TempFolder made;
    fixture::RunSql(made / "c.db", hostile.sql);
    cases.push_back({hostile.what, Packed(ReadFileBytes(made / "c.db"))});
  }
  // Zeros pack to next to nothing: only the declared size is large.
  cases.push_back({"unpacking to more than the bound",
                   Packed(CatalogueBytes('l') + std::string(kBound, '\0'))});
  // Bytes after the packed stream are never unpacked: only the download is large.
  cases.push_back({"larger than the bound as downloaded",
                   Packed(CatalogueBytes('d')) + std::string(kBound, 'x')});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder caseFolder;
    ContentServer caseServer(caseFolder.Path() / "site");
    RecordingWindow caseWindow;
    const std::string catalogue = caseFolder / "b1.db";
    WriteFileBytes(catalogue, CatalogueBytes('o'));
    caseServer.AddFile("db/b1.pak", c.packed);

    GetDBThread::Launch(caseWindow, 1, caseServer.Url("db/b1.pak"), catalogue, {},
                        caseWindow.FinishHook(), kBound);
    ASSERT_TRUE(dispatcher.RunUntil([&] { return caseWindow.FinishedWorkers() == 1; }));

    EXPECT_EQ(
        caseWindow.Calls(),
        (std::vector<WindowCall>{{"CatalogueArrived", 1, catalogue, true, CatalogueBytes('o')}}));
    EXPECT_EQ(FolderEntries(caseFolder.Path()), (std::set<std::string>{"b1.db", "site"}));
  }
}

// Thirty blocks through a queue of a few workers: never more downloads at
// once than workers, and every block gets its catalogue. Each download is
// held at the server until the test has seen it arrive, so downloads that
// were not queued would pile up there.
TEST_F(GetDBThreadTest, AQueueRunsAFewDownloadsAtOnceAndAllOfThem) {
  constexpr int kBlocks = 30;
  const auto path = [](int block) { return "db/" + std::to_string(block) + ".pak"; };
  for (int block = 0; block < kBlocks; ++block) {
    server->AddFile(path(block), Packed(CatalogueBytes(static_cast<char>('A' + block))));
    server->Stall(path(block));
  }
  const auto link = std::make_shared<WindowLink>(window);
  WorkQueue queue(kCatalogueDownloadsAtOnce);
  for (int block = 0; block < kBlocks; ++block)
    GetDBThread::Queue(queue, link, block, server->Url(path(block)),
                       Catalogue(std::to_string(block) + ".db"), window.FinishHook());

  std::size_t released = 0;
  ASSERT_TRUE(dispatcher.RunUntil([&] {
    const std::vector<std::string> requested = server->RequestedPaths();
    for (; released < requested.size(); ++released) server->ClearFault(requested[released]);
    return window.FinishedWorkers() == kBlocks;
  }));

  EXPECT_LE(server->MostRunning(), kCatalogueDownloadsAtOnce);
  std::set<int> arrived;
  for (const WindowCall& call : window.Calls()) {
    EXPECT_EQ(call.fileContent, CatalogueBytes(static_cast<char>('A' + call.blockIndex)))
        << call.blockIndex;
    arrived.insert(call.blockIndex);
  }
  EXPECT_EQ(arrived.size(), static_cast<std::size_t>(kBlocks));
}

// Stopped with downloads in hand and more waiting: the jobs not begun are
// dropped, those in hand end once the link is cut, and the window hears
// nothing more.
TEST_F(GetDBThreadTest, AStoppedQueueDropsWhatWaitsAndEndsWhatRuns) {
  constexpr int kBlocks = 10;
  server->AddFile("db/b.pak", Packed(CatalogueBytes('n')));
  server->Stall("db/b.pak");
  const auto link = std::make_shared<WindowLink>(window);
  WorkQueue queue(kCatalogueDownloadsAtOnce);
  for (int block = 0; block < kBlocks; ++block)
    GetDBThread::Queue(queue, link, block, server->Url("db/b.pak"),
                       Catalogue(std::to_string(block) + ".db"), window.FinishHook());
  ASSERT_TRUE(server->WaitForRunning(kCatalogueDownloadsAtOnce));

  link->Cut();
  queue.Stop();
  EXPECT_GE(window.FinishedWorkers(), kBlocks - kCatalogueDownloadsAtOnce);
  ASSERT_TRUE(dispatcher.RunUntil([&] { return queue.Finished(); }));
  WaitForWorkers(kBlocks);

  EXPECT_EQ(server->Requests().size(), static_cast<std::size_t>(kCatalogueDownloadsAtOnce));
  EXPECT_TRUE(window.Calls().empty());
  EXPECT_EQ(FolderEntries(folder.Path() / "app"), std::set<std::string>{});
}

// One worker goes through every download without waiting for the window to
// take the catalogues: each job ends only once its block's step has run, and
// the steps of a window that went before they ran do nothing.
TEST_F(GetDBThreadTest, AWorkerGoesOnWithoutWaitingForTheArrivalSteps) {
  constexpr int kBlocks = 3;
  for (const bool windowGone : {false, true}) {
    SCOPED_TRACE(windowGone ? "window gone" : "window there");
    const std::string tag = windowGone ? "gone" : "there";
    RecordingWindow caseWindow;
    const auto link = std::make_shared<WindowLink>(caseWindow);
    WorkQueue queue(1);
    const std::size_t requestsBefore = server->Requests().size();
    for (int block = 0; block < kBlocks; ++block) {
      const std::string path = "db/" + tag + std::to_string(block) + ".pak";
      server->AddFile(path, Packed(CatalogueBytes(static_cast<char>('a' + block))));
      GetDBThread::Queue(queue, link, block, server->Url(path),
                         Catalogue(tag + std::to_string(block) + ".db"), caseWindow.FinishHook());
    }

    // No step of the window has run yet.
    ASSERT_TRUE(server->WaitForRequests(requestsBefore + kBlocks));
    EXPECT_EQ(caseWindow.FinishedWorkers(), 0);
    if (windowGone) link->Cut();
    ASSERT_TRUE(dispatcher.RunUntil([&] { return caseWindow.FinishedWorkers() == kBlocks; }));

    if (windowGone) {
      EXPECT_TRUE(caseWindow.Calls().empty());
      continue;
    }
    ASSERT_EQ(caseWindow.Calls().size(), static_cast<std::size_t>(kBlocks));
    for (const WindowCall& call : caseWindow.Calls())
      EXPECT_EQ(call.fileContent, CatalogueBytes(static_cast<char>('a' + call.blockIndex)));
  }
}

}  // namespace

}  // namespace tessivar
