#include "sync/GetPicThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "platform/Synchronize.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "sync/PictureCacheName.h"
#include "sync/RecordingWindow.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using synctest::LcltOf;
using synctest::RecordingWindow;
using synctest::WindowCall;
using synctest::WritePictureCatalogue;
using testsupport::ContentServer;
using testsupport::FolderEntries;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

TEST(PictureCacheFilesFor, JoinsStemTableIdAndUrlName) {
  const struct {
    const char* folder;
    const char* catalogue;
    int id;
    const char* url;
    const char* cached;
    const char* temporary;
  } cases[] = {
      {"/c/", "/app/b1.db", 42, "http://h/p/abc.jpg", "/c/b1pic_new42abc.jpg",
       "/c/b1pic_new42abc.jmf"},
      // The folder setting gains its trailing "/".
      {"/c", "/app/b1.db", 42, "http://h/p/abc.jpg", "/c/b1pic_new42abc.jpg",
       "/c/b1pic_new42abc.jmf"},
      // A URL ending in "/" names the file after the row alone.
      {"/c/", "/app/b1.db", 42, "http://h/p/", "/c/b1pic_new42", "/c/b1pic_new42.jmf"},
      {"/c/", "/app/b1.db", 42, "http://h/p/abc", "/c/b1pic_new42abc", "/c/b1pic_new42abc.jmf"},
      {"/c/", "/app/b1.db", 7, "abc.png", "/c/b1pic_new7abc.png", "/c/b1pic_new7abc.jmf"},
      {"/c/", "/app/b1.db", -3, "http://h/a.gif", "/c/b1pic_new-3a.gif", "/c/b1pic_new-3a.jmf"},
      // Only the last extension of the catalogue goes; a catalogue without one keeps its name.
      {"/c/", "/app/b1.v2.db", 1, "http://h/a.jpg", "/c/b1.v2pic_new1a.jpg",
       "/c/b1.v2pic_new1a.jmf"},
      {"/c/", "/app/b1", 1, "http://h/a.jpg", "/c/b1pic_new1a.jpg", "/c/b1pic_new1a.jmf"},
      // A picture named ".jmf" is not downloaded into its own cache file.
      {"/c/", "/app/b1.db", 5, "http://h/a.jmf", "/c/b1pic_new5a.jmf", "/c/b1pic_new5a.jmf.jmf"},
      // Catalogues of one name in different folders share their cache names.
      {"/c/", "/other/b1.db", 42, "http://h/p/abc.jpg", "/c/b1pic_new42abc.jpg",
       "/c/b1pic_new42abc.jmf"},
  };
  for (const auto& c : cases) {
    const auto files = PictureCacheFilesFor(c.folder, c.catalogue, "pic_new", c.id, c.url);
    ASSERT_TRUE(files.has_value()) << c.url;
    EXPECT_EQ(files->cached, c.cached) << c.url;
    EXPECT_EQ(files->temporary, c.temporary) << c.url;
  }
}

// Both URLs hold their "..\" or "C:" after the last "/", so cutting the URL there does not remove
// it and the name itself has to be refused.
TEST(PictureCacheFilesFor, RefusesNamesOutsideTheCacheFolder) {
  for (const char* url : {"http://h/p/..\\..\\evil.jpg", "http://h/p/C:evil.jpg"})
    EXPECT_FALSE(PictureCacheFilesFor("/c/", "/app/b1.db", "pic_new", 1, url)) << url;
  // The table goes into the file name as well, so a path inside it has to be refused like one in
  // the URL.
  EXPECT_FALSE(PictureCacheFilesFor("/c/", "/app/b1.db", "../pic_new", 1, "http://h/a.jpg"));
  // Without a cache folder the file would land in the root folder.
  EXPECT_FALSE(PictureCacheFilesFor("", "/app/b1.db", "pic_new", 1, "http://h/a.jpg"));
}

// One fetcher on its own, given jobs the way the scheduler gives them.
class GetPicThreadTest : public ::testing::Test {
 protected:
  GetPicThreadTest() {
    fs::create_directories(folder.Path() / "cache");
    CacheFolder = folder / "cache/";
    fetcher = std::make_unique<GetPicThread>(window, pool, HttpTimeouts{}, window.FinishHook());
  }
  ~GetPicThreadTest() override {
    fetcher->Stop();
    EXPECT_TRUE(dispatcher.RunUntil([&] { return fetcher->Finished(); }));
    fetcher.reset();
  }

  std::string Catalogue() const { return folder / "b1.db"; }
  std::string Cached(const std::string& name) const { return CacheFolder + name; }

  // The job for row `id` of the category on show, run to its end.
  void Fetch(const std::string& url, int id, const std::string& table = "pic_new",
             const std::string& catalogue = "") {
    fetcher->SetJob(url, "caption", id, table);
    fetcher->AssignTask(catalogue.empty() ? Catalogue() : catalogue, table, "Block", "Cats", "");
    ASSERT_TRUE(dispatcher.RunUntil([&] { return fetcher->Idle(); }));
  }

  void ShowCategory(const std::string& catalogue, const std::string& t2) {
    window.Select({catalogue, "pic_new", "Block", t2, ""});
  }

  TempFolder folder;
  const apptest::SavedEnvironment savedEnvironment;
  ContentServer server{folder.Path() / "site"};
  testsupport::QueueDispatcher dispatcher;
  RecordingWindow window;
  FetcherPoolState pool;
  std::unique_ptr<GetPicThread> fetcher;
};

TEST_F(GetPicThreadTest, DownloadsRecordsAndOffersThePicture) {
  server.AddFile("p/a.jpg", "picture a");
  server.AddFile("p/b.jpg", "picture b");
  const std::string other = folder / "b2.db";
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}}});
  WritePictureCatalogue(other, {{6, "Block", "Cats", server.Url("p/b.jpg"), "b", {}}});
  ShowCategory(Catalogue(), "Cats");

  Fetch(server.Url("p/a.jpg"), 5);
  // The shared connection follows the job to another catalogue, shown now.
  ShowCategory(other, "Cats");
  Fetch(server.Url("p/b.jpg"), 6, "pic_new", other);

  EXPECT_EQ(window.Calls(),
            (std::vector<WindowCall>{
                {"AddStripPicture", -1, Cached("b1pic_new5a.jpg"), true, "picture a", 5, "caption"},
                {"AddStripPicture", -1, Cached("b2pic_new6b.jpg"), true, "picture b", 6, "caption"},
            }));
  EXPECT_EQ(LcltOf(Catalogue(), 5), Cached("b1pic_new5a.jpg"));
  EXPECT_EQ(LcltOf(other, 6), Cached("b2pic_new6b.jpg"));
  EXPECT_EQ(FolderEntries(CacheFolder),
            (std::set<std::string>{"b1pic_new5a.jpg", "b2pic_new6b.jpg"}));
  EXPECT_EQ(pool.runningDownloads, 0);
}

TEST_F(GetPicThreadTest, CachedFileFromAnEarlierRunIsRecordedAndOfferedWithoutADownload) {
  WriteFileBytes(Cached("b1pic_new5a.jpg"), "kept");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", ""}});
  ShowCategory(Catalogue(), "Cats");

  Fetch(server.Url("p/a.jpg"), 5);

  EXPECT_EQ(window.Calls(),
            (std::vector<WindowCall>{
                {"AddStripPicture", -1, Cached("b1pic_new5a.jpg"), true, "kept", 5, "caption"}}));
  EXPECT_EQ(LcltOf(Catalogue(), 5), Cached("b1pic_new5a.jpg"));
  EXPECT_TRUE(server.Requests().empty());
}

// The picture is kept and recorded whatever the window shows; only a change
// of category keeps it out of the strip.
TEST_F(GetPicThreadTest, OffersOnlyWhileTheCategoryIsShown) {
  server.AddFile("p/a.jpg", "picture a");
  const struct {
    const char* stem;
    bool otherCatalogueShown;
    const char* t2Shown;
    bool offered;
  } cases[] = {
      {"same", false, "Cats", true},
      // A category of the same name in another block has pictures of its own.
      {"otherblock", true, "Cats", false},
      {"moved", false, "Dogs", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    const std::string catalogue = folder / (std::string(c.stem) + ".db");
    WritePictureCatalogue(catalogue, {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}}});
    ShowCategory(c.otherCatalogueShown ? folder / "other.db" : catalogue, c.t2Shown);
    const std::size_t callsBefore = window.Calls().size();

    Fetch(server.Url("p/a.jpg"), 5, "pic_new", catalogue);

    const std::string cached = Cached(std::string(c.stem) + "pic_new5a.jpg");
    EXPECT_EQ(window.Calls().size() - callsBefore, c.offered ? 1u : 0u);
    EXPECT_EQ(LcltOf(catalogue, 5), cached);
    EXPECT_TRUE(fs::exists(cached));
  }
}

TEST_F(GetPicThreadTest, FailedDownloadLeavesNeitherFile) {
  server.AddFile("p/broken.jpg", "never sent");
  server.FailWith("p/broken.jpg", 500);
  // A temporary file from an earlier failed attempt goes too.
  WriteFileBytes(Cached("b1pic_new6broken.jmf"), "stale");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/missing.jpg"), "a", {}},
                                      {6, "Block", "Cats", server.Url("p/broken.jpg"), "b", {}}});
  ShowCategory(Catalogue(), "Cats");

  Fetch(server.Url("p/missing.jpg"), 5);
  Fetch(server.Url("p/broken.jpg"), 6);

  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_TRUE(FolderEntries(CacheFolder).empty());
  EXPECT_TRUE(window.Calls().empty());
  EXPECT_EQ(LcltOf(Catalogue(), 5), std::nullopt);
  EXPECT_EQ(LcltOf(Catalogue(), 6), std::nullopt);
  EXPECT_EQ(pool.runningDownloads, 0);
}

TEST_F(GetPicThreadTest, NameOutsideTheCacheFolderIsNeverFetched) {
  server.AddFile("p/evil.jpg", "evil");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", "", "a", {}}});
  ShowCategory(Catalogue(), "Cats");

  Fetch(server.Url("p/..\\..\\evil.jpg"), 5);

  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(FolderEntries(CacheFolder).empty());
  EXPECT_TRUE(window.Calls().empty());
  EXPECT_FALSE(fetcher->Finished());
}

// Without a table the picture is fetched but neither recorded nor offered.
TEST_F(GetPicThreadTest, WithoutATableThePictureIsOnlyDownloaded) {
  server.AddFile("p/a.jpg", "picture a");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}}});
  ShowCategory(Catalogue(), "Cats");

  Fetch(server.Url("p/a.jpg"), 5, "");

  EXPECT_EQ(FolderEntries(CacheFolder), (std::set<std::string>{"b15a.jpg"}));
  EXPECT_TRUE(window.Calls().empty());
  EXPECT_EQ(LcltOf(Catalogue(), 5), std::nullopt);
}

// A stop that comes during a download ends the fetcher once the download is
// over; the stopped fetcher leaves the window alone.
TEST_F(GetPicThreadTest, StopDuringADownloadEndsTheFetcherAfterIt) {
  server.AddFile("p/a.jpg", "picture a");
  server.Stall("p/a.jpg");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}}});
  ShowCategory(Catalogue(), "Cats");

  fetcher->SetJob(server.Url("p/a.jpg"), "caption", 5, "pic_new");
  fetcher->AssignTask(Catalogue(), "pic_new", "Block", "Cats", "");
  ASSERT_TRUE(server.WaitForRunning(1));
  fetcher->Stop();
  server.ClearFault("p/a.jpg");
  ASSERT_TRUE(dispatcher.RunUntil([&] { return fetcher->Finished(); }));

  EXPECT_TRUE(window.Calls().empty());
  EXPECT_EQ(pool.runningDownloads, 0);
}

// The window's step for a picture is queued, not waited for: the fetcher
// takes its next job at once, and its pictures still reach the strip one at a
// time in the order they were fetched.
TEST_F(GetPicThreadTest, NextJobDoesNotWaitForTheWindow) {
  server.AddFile("p/a.jpg", "picture a");
  server.AddFile("p/b.jpg", "picture b");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}},
                                      {6, "Block", "Cats", server.Url("p/b.jpg"), "b", {}}});
  ShowCategory(Catalogue(), "Cats");

  // No step runs on the main thread until both pictures are in the cache.
  fetcher->SetJob(server.Url("p/a.jpg"), "caption a", 5, "pic_new");
  fetcher->AssignTask(Catalogue(), "pic_new", "Block", "Cats", "");
  ASSERT_TRUE(testsupport::WaitFor([&] { return !fetcher->Busy(); }));
  EXPECT_FALSE(fetcher->Idle());
  fetcher->SetJob(server.Url("p/b.jpg"), "caption b", 6, "pic_new");
  fetcher->AssignTask(Catalogue(), "pic_new", "Block", "Cats", "");
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(Cached("b1pic_new6b.jpg")); }));
  EXPECT_TRUE(window.Calls().empty());

  ASSERT_TRUE(dispatcher.RunUntil([&] { return fetcher->Idle(); }));
  EXPECT_EQ(
      window.Calls(),
      (std::vector<WindowCall>{
          {"AddStripPicture", -1, Cached("b1pic_new5a.jpg"), true, "picture a", 5, "caption a"},
          {"AddStripPicture", -1, Cached("b1pic_new6b.jpg"), true, "picture b", 6, "caption b"},
      }));
  EXPECT_EQ(LcltOf(Catalogue(), 6), Cached("b1pic_new6b.jpg"));
  // One connection for both: the fetcher keeps it from job to job.
  const std::vector<ContentServer::Request> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].clientPort, requests[1].clientPort);
}

// A stop while the picture's step still waits for the main thread ends the
// fetcher without that thread, and the step leaves the window alone when it
// comes to run.
TEST_F(GetPicThreadTest, StopWithTheWindowStepStillQueued) {
  server.AddFile("p/a.jpg", "picture a");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}}});
  ShowCategory(Catalogue(), "Cats");
  fetcher->SetJob(server.Url("p/a.jpg"), "caption", 5, "pic_new");
  fetcher->AssignTask(Catalogue(), "pic_new", "Block", "Cats", "");
  ASSERT_TRUE(testsupport::WaitFor([&] { return !fetcher->Busy(); }));

  fetcher->Stop();
  ASSERT_TRUE(testsupport::WaitFor([&] { return fetcher->Finished(); }));
  // Queued after the picture's step, so that one has had its turn first.
  bool drained = false;
  std::thread([&] { platform::SynchronizeLater([&] { drained = true; }); }).join();
  ASSERT_TRUE(dispatcher.RunUntil([&] { return drained; }));

  EXPECT_TRUE(window.Calls().empty());
  EXPECT_EQ(LcltOf(Catalogue(), 5), Cached("b1pic_new5a.jpg"));
}

// On a shared volume another user can plant links at the names a download
// uses: the download goes to a file of its own, never through the link.
TEST_F(GetPicThreadTest, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
  server.AddFile("p/a.jpg", "picture a");
  WriteFileBytes(folder / "victim", "the victim's own file");
  fs::create_symlink(folder / "victim", Cached("b1pic_new5a.jmf"));
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}}});
  ShowCategory(Catalogue(), "Cats");

  Fetch(server.Url("p/a.jpg"), 5);

  EXPECT_EQ(testsupport::ReadFileBytes(folder / "victim"), "the victim's own file");
  EXPECT_FALSE(fs::is_symlink(Cached("b1pic_new5a.jpg")));
  EXPECT_EQ(testsupport::ReadFileBytes(Cached("b1pic_new5a.jpg")), "picture a");
  EXPECT_EQ(FolderEntries(CacheFolder), (std::set<std::string>{"b1pic_new5a.jpg"}));
}

// A cache folder that others may write to, or that is a link, takes no
// download; a folder that went is made again, closed to others.
TEST_F(GetPicThreadTest, OnlyAFolderOfThisUsersOwnTakesPictures) {
  server.AddFile("p/a.jpg", "picture a");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}}});
  ShowCategory(Catalogue(), "Cats");
  fs::create_directories(folder / "open");
  fs::permissions(folder / "open", fs::perms::all);
  fs::create_symlink(folder / "cache", folder / "link");
  const struct {
    std::string folder;
    bool fetched;
  } cases[] = {
      {folder / "open/", false},
      {folder / "link/", false},
      {folder / "made/again/", true},
  };
  for (const auto& c : cases) {
    const std::size_t offeredBefore = window.Calls().size();
    CacheFolder = c.folder;
    Fetch(server.Url("p/a.jpg"), 5);
    EXPECT_EQ(window.Calls().size() - offeredBefore, c.fetched ? 1u : 0u) << c.folder;
    EXPECT_EQ(fs::exists(c.folder + "b1pic_new5a.jpg"), c.fetched) << c.folder;
  }
  EXPECT_EQ(fs::status(folder / "made/again").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(GetPicThreadTest, EndsWithoutACacheFolderAndGivesBackItsShare) {
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}}});
  ShowCategory(Catalogue(), "Cats");
  CacheFolder = "";

  fetcher->SetJob(server.Url("p/a.jpg"), "caption", 5, "pic_new");
  fetcher->AssignTask(Catalogue(), "pic_new", "Block", "Cats", "");
  ASSERT_TRUE(dispatcher.RunUntil([&] { return fetcher->Finished(); }));

  EXPECT_EQ(window.FinishedWorkers(), 1);
  EXPECT_EQ(pool.runningDownloads, 0);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(window.Calls().empty());
}

}  // namespace

}  // namespace tessivar
