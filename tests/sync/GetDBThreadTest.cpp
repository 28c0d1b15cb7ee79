#include "sync/GetDBThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "sync/RecordingWindow.h"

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

// Catalogue bytes with the zeros and high bytes of a real database file.
std::string CatalogueBytes(char seed) {
  std::string bytes = std::string("SQLite format 3") + '\0';
  for (int i = 0; i < 8192; ++i) bytes += static_cast<char>(i % 97 == 0 ? 0 : seed + i * 13);
  return bytes;
}

class GetDBThreadTest : public ::testing::Test {
 protected:
  GetDBThreadTest() { fs::create_directories(folder_.Path() / "app"); }

  std::string Catalogue(const std::string& name = "b1.db") const {
    return folder_ / ("app/" + name);
  }

  // Runs the window's steps until `count` workers are gone.
  void WaitForWorkers(int count) {
    ASSERT_TRUE(dispatcher_.RunUntil([&] { return window_.FinishedWorkers() == count; }));
  }

  TempFolder folder_;
  std::unique_ptr<ContentServer> server_ = std::make_unique<ContentServer>(folder_.Path() / "site");
  testsupport::QueueDispatcher dispatcher_;
  RecordingWindow window_;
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
  server_->AddFile("db/b1.pak", Packed(CatalogueBytes('n')));

  GetDBThread::Launch(window_, 3, server_->Url("db/b1.pak"), Catalogue(), {}, window_.FinishHook());
  WaitForWorkers(1);

  EXPECT_EQ(
      window_.Calls(),
      (std::vector<WindowCall>{{"CatalogueArrived", 3, Catalogue(), true, CatalogueBytes('n')}}));
  // Neither the download nor the unpacked file is left behind; the server's
  // validators are kept beside the catalogue.
  EXPECT_EQ(FolderEntries(folder_.Path() / "app"),
            (std::set<std::string>{"b1.db", "b1.db:validators"}));
}

// The download goes beside the catalogue, its extension replaced (or one
// appended); seen while the server holds the body back.
TEST_F(GetDBThreadTest, DownloadsUnderTheCataloguesWorkName) {
  const struct {
    const char* catalogue;
    const char* download;
  } cases[] = {{"b1.db", "b1.td1"}, {"b2", "b2.td1"}};
  server_->AddFile("db/b.pak", Packed(CatalogueBytes('n')));
  server_->Stall("db/b.pak");
  int workers = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.catalogue);
    GetDBThread::Launch(window_, workers, server_->Url("db/b.pak"), Catalogue(c.catalogue), {},
                        window_.FinishHook());
    ++workers;
    ASSERT_TRUE(server_->WaitForRunning(workers));
    EXPECT_TRUE(fs::exists(Catalogue(c.download)));
  }
  server_->ClearFault("db/b.pak");
  WaitForWorkers(workers);

  EXPECT_EQ(window_.Calls().size(), 2u);
  EXPECT_EQ(ReadFileBytes(Catalogue("b2")), CatalogueBytes('n'));
  EXPECT_EQ(FolderEntries(folder_.Path() / "app"),
            (std::set<std::string>{"b1.db", "b1.db:validators", "b2", "b2:validators"}));
}

// Whatever goes wrong with the download, an earlier catalogue stays whole and
// makes the block ready; without one the block never becomes ready.
TEST_F(GetDBThreadTest, FailedDownloadOrUnpackKeepsTheEarlierCatalogue) {
  enum class Fault { ServerDown, HttpError, Damaged };
  const struct {
    const char* name;
    Fault fault;
    bool earlierCatalogue;
  } cases[] = {
      {"server down, earlier catalogue", Fault::ServerDown, true},
      {"server down, no catalogue", Fault::ServerDown, false},
      {"HTTP error, earlier catalogue", Fault::HttpError, true},
      {"damaged, earlier catalogue", Fault::Damaged, true},
      {"damaged, no catalogue", Fault::Damaged, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    auto server = std::make_unique<ContentServer>(folder.Path() / "site");
    RecordingWindow window;
    const std::string catalogue = folder / "b1.db";
    const std::string url = server->Url("db/b1.pak");
    if (c.earlierCatalogue) WriteFileBytes(catalogue, CatalogueBytes('o'));
    switch (c.fault) {
      case Fault::ServerDown:
        server.reset();
        break;
      case Fault::HttpError:
        server->FailWith("db/b1.pak", 503);
        break;
      case Fault::Damaged:
        server->AddFile("db/b1.pak", DamagedPacked(CatalogueBytes('n')));
        break;
    }

    GetDBThread::Launch(window, 1, url, catalogue, {}, window.FinishHook());
    ASSERT_TRUE(dispatcher_.RunUntil([&] { return window.FinishedWorkers() == 1; }));

    if (c.earlierCatalogue) {
      EXPECT_EQ(
          window.Calls(),
          (std::vector<WindowCall>{{"CatalogueArrived", 1, catalogue, true, CatalogueBytes('o')}}));
    } else {
      EXPECT_TRUE(window.Calls().empty());
      EXPECT_FALSE(fs::exists(catalogue));
    }
  }
}

TEST_F(GetDBThreadTest, MissingUrlOrFileNameEndsAtOnce) {
  WriteFileBytes(Catalogue(), CatalogueBytes('o'));
  server_->AddFile("db/b1.pak", Packed(CatalogueBytes('n')));
  const struct {
    std::string url;
    std::string catalogue;
  } cases[] = {
      {"", Catalogue()},
      {server_->Url("db/b1.pak"), ""},
      {server_->Url("db/b1.pak"), folder_.Slashed() + "app/"},  // a block without db
  };
  for (const auto& c : cases)
    GetDBThread::Launch(window_, 0, c.url, c.catalogue, {}, window_.FinishHook());
  WaitForWorkers(static_cast<int>(std::size(cases)));

  EXPECT_TRUE(window_.Calls().empty());
  EXPECT_TRUE(server_->Requests().empty());
  EXPECT_EQ(FolderEntries(folder_.Path() / "app"), std::set<std::string>{"b1.db"});
  EXPECT_EQ(ReadFileBytes(Catalogue()), CatalogueBytes('o'));
}

TEST_F(GetDBThreadTest, BlocksFetchTheirCataloguesSideBySide) {
  server_->AddFile("db/a.pak", Packed(CatalogueBytes('a')));
  server_->AddFile("db/b.pak", Packed(CatalogueBytes('b')));

  GetDBThread::Launch(window_, 0, server_->Url("db/a.pak"), Catalogue("a.db"), {},
                      window_.FinishHook());
  GetDBThread::Launch(window_, 1, server_->Url("db/b.pak"), Catalogue("b.db"), {},
                      window_.FinishHook());
  WaitForWorkers(2);

  std::vector<WindowCall> calls = window_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  if (calls[0].blockIndex == 1) std::swap(calls[0], calls[1]);
  EXPECT_EQ(calls[0],
            (WindowCall{"CatalogueArrived", 0, Catalogue("a.db"), true, CatalogueBytes('a')}));
  EXPECT_EQ(calls[1],
            (WindowCall{"CatalogueArrived", 1, Catalogue("b.db"), true, CatalogueBytes('b')}));
  EXPECT_EQ(FolderEntries(folder_.Path() / "app"),
            (std::set<std::string>{"a.db", "a.db:validators", "b.db", "b.db:validators"}));
}

}  // namespace

}  // namespace tessivar
