#include "sync/ScheduleThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "sync/CacheTrim.h"
#include "sync/CacheUse.h"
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

class ScheduleThreadTest : public ::testing::Test {
 protected:
  ScheduleThreadTest() {
    fs::create_directories(folder.Path() / "cache");
    CacheFolder = folder / "cache/";
  }
  ~ScheduleThreadTest() override { StopScheduler(); }

  std::string Catalogue() const { return folder / "b1.db"; }
  std::string Cached(const std::string& name) const { return CacheFolder + name; }

  // Rows 1 to 5 of the category "Cats", their pictures on the server held
  // back until ReleaseHeldBackCats.
  std::vector<synctest::PictureRow> HeldBackCats() {
    std::vector<synctest::PictureRow> rows;
    for (int id = 1; id <= kHeldBackCats; ++id) {
      const std::string path = HeldBackCatPath(id);
      server.AddFile(path, "picture " + std::to_string(id));
      server.Stall(path);
      rows.push_back({id, "Block", "Cats", server.Url(path), "c", {}});
    }
    return rows;
  }
  void ReleaseHeldBackCats() {
    for (int id = 1; id <= kHeldBackCats; ++id) server.ClearFault(HeldBackCatPath(id));
  }
  static std::string HeldBackCatPath(int id) { return "p/" + std::to_string(id) + ".jpg"; }
  static constexpr int kHeldBackCats = 5;

  void StartScheduler() {
    scheduler = std::make_unique<ScheduleThread>(window, HttpTimeouts{}, window.FinishHook());
  }

  // Stops while running the window's steps, so a worker waiting in one is
  // not left hanging, then joins.
  void StopScheduler() {
    if (!scheduler) return;
    scheduler->Stop();
    EXPECT_TRUE(dispatcher.RunUntil([&] { return scheduler->Finished(); }));
    scheduler.reset();
  }

  // The user picks category `t2` of block `t1`: the window shows it and hands
  // it to the scheduler, as the preview grid does.
  void Open(const std::string& t1, const std::string& t2) {
    window.Select({Catalogue(), "pic_new", t1, t2, ""});
    scheduler->AssignTask(Catalogue(), "pic_new", t1, t2, "");
  }

  // Runs the window's steps until nothing more can reach the window.
  void RunUntilIdle() {
    ASSERT_TRUE(dispatcher.RunUntil([&] { return scheduler->Idle(); }));
  }

  void RunUntil(const std::function<bool()>& done) { ASSERT_TRUE(dispatcher.RunUntil(done)); }

  // The files offered to the strip so far, in any order.
  std::multiset<std::string> StripFiles() const {
    std::multiset<std::string> files;
    for (const WindowCall& call : window.Calls())
      if (call.step == "AddStripPicture") files.insert(call.path);
    return files;
  }

  TempFolder folder;
  const apptest::SavedEnvironment savedEnvironment;
  ContentServer server{folder.Path() / "site"};
  testsupport::QueueDispatcher dispatcher;
  RecordingWindow window;
  std::unique_ptr<ScheduleThread> scheduler;
};

// The first task clears the strip; opening the same category again keeps it
// and offers the cached pictures once more, all without a request. A row
// whose file has gone (the cache trim deleted it) is not offered: its LCLT is
// cleared and it is fetched like any other, once, and offered from the cache
// afterwards.
TEST_F(ScheduleThreadTest, CachedPicturesAreOfferedWithoutRequests) {
  WriteFileBytes(Cached("one.jpg"), "one");
  server.AddFile("p/two.jpg", "two");
  WritePictureCatalogue(
      Catalogue(), {{1, "Block", "Cats", server.Url("p/one.jpg"), "first", Cached("one.jpg")},
                    {2, "Block", "Cats", server.Url("p/two.jpg"), "second", Cached("gone.jpg")},
                    {3, "Block", "Dogs", server.Url("p/dog.jpg"), "dog", Cached("dog.jpg")},
                    {4, "Other", "Cats", server.Url("p/cat.jpg"), "cat", Cached("cat.jpg")}});
  StartScheduler();

  Open("Block", "Cats");
  RunUntil([&] { return StripFiles().size() == 2; });
  RunUntilIdle();
  Open("Block", "Cats");
  RunUntilIdle();

  const std::string fetched = Cached("b1pic_new2two.jpg");
  const WindowCall first{"AddStripPicture", -1, Cached("one.jpg"), true, "one", 1, "first"};
  const WindowCall second{"AddStripPicture", -1, fetched, true, "two", 2, "second"};
  EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{{"ClearPictures", -1, "", false, ""},
                                                     first,
                                                     {"ShowLoading", -1, "", false, ""},
                                                     second,
                                                     first,
                                                     second}));
  EXPECT_EQ(server.RequestedPaths(), (std::vector<std::string>{"/p/two.jpg"}));
  EXPECT_EQ(LcltOf(Catalogue(), 2), fetched);
}

TEST_F(ScheduleThreadTest, DownloadsUncachedPicturesThenFindsThemCached) {
  server.AddFile("p/a.jpg", "picture a");
  server.AddFile("p/b", "picture b");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}},
                                      {6, "Block", "Cats", server.Url("p/b"), "b", ""},
                                      {7, "Block", "Cats", "", "no picture", {}},
                                      {8, "Block", "Cats", std::nullopt, "no picture", {}},
                                      {9, "Block", "Dogs", server.Url("p/dog.jpg"), "dog", {}}});
  StartScheduler();

  Open("Block", "Cats");
  RunUntil([&] { return StripFiles().size() == 2; });
  RunUntilIdle();

  const std::string a = Cached("b1pic_new5a.jpg");
  const std::string b = Cached("b1pic_new6b");
  EXPECT_EQ(window.Steps(), (std::vector<std::string>{"ClearPictures", "ShowLoading",
                                                      "AddStripPicture", "AddStripPicture"}));
  EXPECT_EQ(StripFiles(), (std::multiset<std::string>{a, b}));
  EXPECT_EQ(LcltOf(Catalogue(), 5), a);
  EXPECT_EQ(LcltOf(Catalogue(), 6), b);
  EXPECT_EQ(FolderEntries(CacheFolder), (std::set<std::string>{"b1pic_new5a.jpg", "b1pic_new6b"}));

  // The next opening offers both from the cache, without a request.
  Open("Block", "Cats");
  RunUntil([&] { return StripFiles().size() == 4; });
  RunUntilIdle();
  EXPECT_EQ(server.Requests().size(), 2u);
}

// A picture the cache trim has evicted comes back: choosing its category
// again fetches it from the server and offers it to the strip once more.
TEST_F(ScheduleThreadTest, AnEvictedPictureChosenAgainIsFetchedAgain) {
  server.AddFile("p/a.jpg", "picture a");
  server.AddFile("p/dog.jpg", "dog");
  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}},
                                      {9, "Block", "Dogs", server.Url("p/dog.jpg"), "dog", {}}});
  StartScheduler();
  const std::string a = Cached("b1pic_new5a.jpg");

  Open("Block", "Cats");
  RunUntil([&] { return StripFiles().size() == 1; });
  RunUntilIdle();
  Open("Block", "Dogs");
  RunUntil([&] { return StripFiles().size() == 2; });
  RunUntilIdle();
  // Nothing holds the cats' picture any more: a trim to nothing takes both.
  TrimCacheFolder(CacheFolder, 0, CacheFilesInUse());
  ASSERT_FALSE(fs::exists(a));

  Open("Block", "Cats");
  RunUntil([&] { return StripFiles().count(a) == 2; });
  RunUntilIdle();
  EXPECT_EQ(server.RequestedPaths(),
            (std::vector<std::string>{"/p/a.jpg", "/p/dog.jpg", "/p/a.jpg"}));
  EXPECT_EQ(testsupport::ReadFileBytes(a), "picture a");
  EXPECT_EQ(LcltOf(Catalogue(), 5), a);
}

// A category opened before its catalogue is in place finds nothing; once the
// catalogue has arrived, opening it again fetches its pictures.
TEST_F(ScheduleThreadTest, ACatalogueThatArrivesLateIsReadOnTheNextOpening) {
  server.AddFile("p/a.jpg", "picture a");
  StartScheduler();
  Open("Block", "Cats");
  RunUntilIdle();
  EXPECT_TRUE(StripFiles().empty());

  WritePictureCatalogue(Catalogue(), {{5, "Block", "Cats", server.Url("p/a.jpg"), "a", {}}});
  Open("Block", "Cats");
  RunUntil([&] { return StripFiles().size() == 1; });
  RunUntilIdle();
  EXPECT_EQ(LcltOf(Catalogue(), 5), Cached("b1pic_new5a.jpg"));
}

TEST_F(ScheduleThreadTest, NoMoreThanThreeDownloadsAtOnce) {
  WritePictureCatalogue(Catalogue(), HeldBackCats());
  StartScheduler();

  Open("Block", "Cats");
  RunUntil([&] { return server.Running() == 3; });
  EXPECT_EQ(server.Requests().size(), 3u);

  // A fourth starts only once one of the three is done and offered.
  const std::string firstPath = server.RequestedPaths().front();
  server.ClearFault(firstPath.substr(1));
  RunUntil([&] { return server.Requests().size() == 4; });
  EXPECT_EQ(StripFiles().size(), 1u);

  ReleaseHeldBackCats();
  RunUntil([&] { return StripFiles().size() == 5; });
  RunUntilIdle();
  EXPECT_EQ(server.MostRunning(), 3);
  EXPECT_EQ(server.Requests().size(), 5u);
}

// A new task stops the hand-out: the rows not handed out yet are never
// requested, and the pictures already under way are recorded but kept out of
// the strip of the new category.
TEST_F(ScheduleThreadTest, NewTaskStopsTheHandOut) {
  WriteFileBytes(Cached("dog.jpg"), "dog");
  std::vector<synctest::PictureRow> rows{
      {10, "Block", "Dogs", server.Url("p/dog.jpg"), "dog", Cached("dog.jpg")}};
  std::ranges::copy(HeldBackCats(), std::back_inserter(rows));
  WritePictureCatalogue(Catalogue(), rows);
  StartScheduler();

  Open("Block", "Cats");
  RunUntil([&] { return server.Running() == 3; });
  Open("Block", "Dogs");
  RunUntil([&] { return StripFiles().size() == 1; });
  ReleaseHeldBackCats();
  RunUntilIdle();

  EXPECT_EQ(window.Steps(), (std::vector<std::string>{"ClearPictures", "ShowLoading",
                                                      "ClearPictures", "AddStripPicture"}));
  EXPECT_EQ(StripFiles(), (std::multiset<std::string>{Cached("dog.jpg")}));
  EXPECT_EQ(server.Requests().size(), 3u);
  int recorded = 0;
  for (int id = 1; id <= kHeldBackCats; ++id) {
    const auto lclt = LcltOf(Catalogue(), id);
    if (!lclt) continue;
    ++recorded;
    const std::string number = std::to_string(id);
    EXPECT_EQ(*lclt, Cached("b1pic_new" + number + number + ".jpg"));
    EXPECT_TRUE(fs::exists(*lclt));
  }
  EXPECT_EQ(recorded, 3);
}

TEST_F(ScheduleThreadTest, FailedDownloadsLeaveNoFiles) {
  server.AddFile("p/ok.jpg", "fine");
  server.AddFile("p/broken.jpg", "never sent");
  server.FailWith("p/broken.jpg", 500);
  WritePictureCatalogue(Catalogue(), {{1, "Block", "Cats", server.Url("p/missing.jpg"), "a", {}},
                                      {2, "Block", "Cats", server.Url("p/broken.jpg"), "b", {}},
                                      {3, "Block", "Cats", server.Url("p/ok.jpg"), "c", {}}});
  StartScheduler();

  Open("Block", "Cats");
  RunUntil([&] { return server.Requests().size() == 3; });
  RunUntilIdle();

  EXPECT_EQ(FolderEntries(CacheFolder), (std::set<std::string>{"b1pic_new3ok.jpg"}));
  EXPECT_EQ(StripFiles(), (std::multiset<std::string>{Cached("b1pic_new3ok.jpg")}));
  EXPECT_EQ(LcltOf(Catalogue(), 1), std::nullopt);
  EXPECT_EQ(LcltOf(Catalogue(), 2), std::nullopt);
}

// Quotes in the names and in the cache folder reach the catalogue intact.
TEST_F(ScheduleThreadTest, ValuesWithQuotesWork) {
  CacheFolder = folder / "o'cache/";
  fs::create_directories(CacheFolder);
  WriteFileBytes(Cached("kept.jpg"), "kept");
  server.AddFile("p/a.jpg", "picture a");
  WritePictureCatalogue(Catalogue(), {{1, "Bob's", "Tom's cats", server.Url("p/a.jpg"), "new", {}},
                                      {2, "Bob's", "Tom's cats", "", "kept", Cached("kept.jpg")}});
  StartScheduler();

  Open("Bob's", "Tom's cats");
  RunUntil([&] { return StripFiles().size() == 2; });
  RunUntilIdle();

  const std::string downloaded = Cached("b1pic_new1a.jpg");
  EXPECT_EQ(StripFiles(), (std::multiset<std::string>{Cached("kept.jpg"), downloaded}));
  EXPECT_EQ(LcltOf(Catalogue(), 1), downloaded);
}

// A selection without a block name, or a catalogue that is not there, finds
// no pictures: the strip is cleared and nothing is loaded.
TEST_F(ScheduleThreadTest, NothingFoundShowsNoLoading) {
  const struct {
    const char* name;
    const char* t1;
    bool catalogue;
  } cases[] = {{"empty block name", "", true}, {"no catalogue", "Block", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder caseFolder;
    RecordingWindow caseWindow;
    const std::string catalogue = caseFolder / "b1.db";
    if (c.catalogue)
      WritePictureCatalogue(catalogue, {{1, "", "Cats", server.Url("p/a.jpg"), "a", {}},
                                        {2, "", "Cats", "", "b", caseFolder / "b.jpg"}});
    ScheduleThread caseScheduler(caseWindow);
    caseWindow.Select({catalogue, "pic_new", c.t1, "Cats", ""});
    caseScheduler.AssignTask(catalogue, "pic_new", c.t1, "Cats", "");
    ASSERT_TRUE(dispatcher.RunUntil([&] { return caseScheduler.Idle(); }));
    caseScheduler.Stop();
    ASSERT_TRUE(dispatcher.RunUntil([&] { return caseScheduler.Finished(); }));

    EXPECT_EQ(caseWindow.Steps(), (std::vector<std::string>{"ClearPictures"}));
  }
  EXPECT_TRUE(server.Requests().empty());
}

// Without a cache folder every fetcher ends at its first job; the scheduler
// gives up the hand-out, tells the window nothing came, and still offers
// cached pictures once there is a cache folder again.
TEST_F(ScheduleThreadTest, FetchersThatEndLeaveThePool) {
  const std::string cacheFolder = CacheFolder;
  WriteFileBytes(Cached("kept.jpg"), "kept");
  std::vector<synctest::PictureRow> rows{{10, "Block", "Dogs", "", "dog", Cached("kept.jpg")}};
  for (int id = 1; id <= 5; ++id)
    rows.push_back({id, "Block", "Cats", server.Url("p/a.jpg"), "c", {}});
  WritePictureCatalogue(Catalogue(), rows);
  CacheFolder = "";
  StartScheduler();

  Open("Block", "Cats");
  RunUntil([&] { return window.FinishedWorkers() == 3; });
  RunUntilIdle();
  CacheFolder = cacheFolder;
  Open("Block", "Dogs");
  RunUntil([&] { return StripFiles().size() == 1; });
  RunUntilIdle();

  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(window.Steps(),
            (std::vector<std::string>{"ClearPictures", "ShowLoading", "ShowDownloadsFailed",
                                      "ClearPictures", "AddStripPicture"}));
}

// Offline, or with the pictures gone from the server, nothing would ever stop
// the loading indicator: once every fetch of the category has failed the
// window is told, once. A picture that arrives, or one already cached, keeps
// it from being told.
TEST_F(ScheduleThreadTest, TellsTheWindowOnceEveryFetchHasFailed) {
  std::string downUrl;
  {
    const ContentServer down(folder.Path() / "down");
    downUrl = down.Url("p/gone.jpg");
  }
  server.AddFile("p/ok.jpg", "picture");
  WriteFileBytes(Cached("kept.jpg"), "kept");
  const std::vector<std::string> failed{"ClearPictures", "ShowLoading", "ShowDownloadsFailed"};
  const std::string missing = server.Url("p/missing.jpg");
  const struct {
    const char* category;
    std::string failingUrl;  // of the first three pictures
    std::string lastUrl;
    bool cached;
    std::vector<std::string> steps;
  } cases[] = {
      {"missing", missing, missing, false, failed},
      {"server down", downUrl, downUrl, false, failed},
      {"one arrives",
       missing,
       server.Url("p/ok.jpg"),
       false,
       {"ClearPictures", "ShowLoading", "AddStripPicture"}},
      // The strip holds a cached picture: the window is still told, so the
      // loading indicator stops over it.
      {"one cached",
       missing,
       missing,
       true,
       {"ClearPictures", "AddStripPicture", "ShowLoading", "ShowDownloadsFailed"}},
      // Rows without a picture are not fetched: nothing is loading.
      {"only rows without pictures", "", "", true, {"ClearPictures", "AddStripPicture"}},
  };
  std::vector<synctest::PictureRow> rows;
  int id = 0;
  for (const auto& c : cases) {
    // One more than there are fetchers: the last waits for a free one.
    for (int picture = 0; picture < 3; ++picture)
      rows.push_back({++id, "Block", c.category, c.failingUrl, "c", {}});
    rows.push_back({++id, "Block", c.category, c.lastUrl, "c", {}});
    if (c.cached) rows.push_back({++id, "Block", c.category, "", "kept", Cached("kept.jpg")});
  }
  WritePictureCatalogue(Catalogue(), rows);
  StartScheduler();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    const std::size_t before = window.Steps().size();
    Open("Block", c.category);
    RunUntilIdle();
    const std::vector<std::string> steps = window.Steps();
    EXPECT_EQ(
        std::vector<std::string>(steps.begin() + static_cast<std::ptrdiff_t>(before), steps.end()),
        c.steps);
  }
}

// The window hears of it only after the last fetch has ended, and only while
// it still shows the category.
TEST_F(ScheduleThreadTest, FailedCategoryIsToldAfterItsLastFetchWhileShown) {
  for (const bool movedOn : {false, true}) {
    SCOPED_TRACE(movedOn ? "moved on" : "still shown");
    TempFolder caseFolder;
    auto pictures = std::make_unique<ContentServer>(caseFolder.Path() / "site");
    std::vector<synctest::PictureRow> rows;
    for (int id = 1; id <= 3; ++id) {
      const std::string path = "p/" + std::to_string(id) + ".jpg";
      pictures->AddFile(path, "picture");
      pictures->Stall(path);
      rows.push_back({id, "Block", "Cats", pictures->Url(path), "c", {}});
    }
    const std::string catalogue = caseFolder / "b1.db";
    WritePictureCatalogue(catalogue, rows);
    RecordingWindow caseWindow;
    ScheduleThread caseScheduler(caseWindow);
    caseWindow.Select({catalogue, "pic_new", "Block", "Cats", ""});
    caseScheduler.AssignTask(catalogue, "pic_new", "Block", "Cats", "");

    ASSERT_TRUE(dispatcher.RunUntil([&] { return pictures->Running() == 3; }));
    EXPECT_EQ(caseWindow.Steps(), (std::vector<std::string>{"ClearPictures", "ShowLoading"}));
    if (movedOn) caseWindow.Select({catalogue, "pic_new", "Block", "Dogs", ""});
    // The held answers are cut off as the server goes down.
    pictures.reset();
    ASSERT_TRUE(dispatcher.RunUntil([&] { return caseScheduler.Idle(); }));
    caseScheduler.Stop();
    ASSERT_TRUE(dispatcher.RunUntil([&] { return caseScheduler.Finished(); }));

    std::vector<std::string> expected{"ClearPictures", "ShowLoading"};
    if (!movedOn) expected.push_back("ShowDownloadsFailed");
    EXPECT_EQ(caseWindow.Steps(), expected);
  }
}

// A catalogue may name any file as a picture's cached copy; only a file inside
// the cache folder is offered as cached. Every other row is fetched like one
// never cached, and then recorded where it really is.
TEST_F(ScheduleThreadTest, OnlyFilesInsideTheCacheFolderCountAsCached) {
  const std::string sibling = folder / "cache-evil/x.jpg";
  fs::create_directories(folder.Path() / "cache-evil");
  for (const std::string& file : {Cached("kept.jpg"), sibling, folder / "outside.jpg"})
    WriteFileBytes(file, "local");
  const struct {
    int id;
    std::string lclt;
  } rows[] = {{1, "/etc/passwd"},
              {2, Cached("../outside.jpg")},
              {3, sibling},
              {4, "cache/kept.jpg"},
              {5, Cached("kept.jpg")}};
  std::vector<synctest::PictureRow> catalogue;
  for (const auto& row : rows) {
    const std::string path = "p/" + std::to_string(row.id) + ".jpg";
    server.AddFile(path, "picture");
    catalogue.push_back({row.id, "Block", "Cats", server.Url(path), "c", row.lclt});
  }
  WritePictureCatalogue(Catalogue(), catalogue);
  StartScheduler();

  Open("Block", "Cats");
  RunUntil([&] { return StripFiles().size() == 5; });
  RunUntilIdle();

  // The one cached picture comes first, before any download.
  EXPECT_EQ(window.Calls().at(1).path, Cached("kept.jpg"));
  EXPECT_EQ(window.Steps(),
            (std::vector<std::string>{"ClearPictures", "AddStripPicture", "ShowLoading",
                                      "AddStripPicture", "AddStripPicture", "AddStripPicture",
                                      "AddStripPicture"}));
  std::multiset<std::string> expected{Cached("kept.jpg")};
  for (int id = 1; id <= 4; ++id) {
    const std::string number = std::to_string(id);
    const std::string downloaded = Cached("b1pic_new" + number + number + ".jpg");
    expected.insert(downloaded);
    EXPECT_EQ(LcltOf(Catalogue(), id), downloaded);
  }
  EXPECT_EQ(StripFiles(), expected);
  const std::vector<std::string> requested = server.RequestedPaths();
  EXPECT_EQ(std::multiset<std::string>(requested.begin(), requested.end()),
            (std::multiset<std::string>{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg"}));
}

}  // namespace

}  // namespace tessivar
