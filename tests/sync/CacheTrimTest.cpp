#include "sync/CacheTrim.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "sync/CacheSizeReport.h"
#include "sync/CacheTrimThread.h"
#include "sync/CacheUse.h"
#include "sync/Validators.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::FolderEntries;
using testsupport::TempFolder;
using testsupport::WaitFor;
using testsupport::WriteFileBytes;

// A file of the fixture: its name, its size and when it was last used.
struct FixtureFile {
  std::string name;
  std::size_t bytes;
  std::time_t usedSecondsAgo;
};

void SetLastUse(const std::string& path, std::time_t secondsAgo) {
  const timespec when{std::time(nullptr) - secondsAgo, 0};
  const timespec times[2] = {when, when};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void WriteFixture(const TempFolder& folder, const std::vector<FixtureFile>& files) {
  for (const FixtureFile& file : files) {
    WriteFileBytes(folder / file.name, std::string(file.bytes, 'x'));
    SetLastUse(folder / file.name, file.usedSecondsAgo);
  }
}

// The three files of most cases: a used longest ago, c most recently.
const std::vector<FixtureFile> kThree{
    {"a.jpg", 100, 300}, {"b.jpg", 100, 200}, {"c.jpg", 100, 100}};

TEST(CacheTrim, EvictsTheLeastRecentlyUsedDownToTheLimitAndNoneInUse) {
  const struct {
    const char* what;
    std::vector<FixtureFile> files;
    std::set<std::string> inUse;
    std::uint64_t limit;
    std::set<std::string> remain;
  } cases[] = {
      {"under the limit", kThree, {}, 300, {"a.jpg", "b.jpg", "c.jpg"}},
      {"the oldest goes first", kThree, {}, 250, {"b.jpg", "c.jpg"}},
      {"exactly at the limit is enough", kThree, {}, 200, {"b.jpg", "c.jpg"}},
      {"one byte less takes two", kThree, {}, 199, {"c.jpg"}},
      {"a file in use is passed over", kThree, {"a.jpg"}, 150, {"a.jpg"}},
      {"the newest goes when the older are in use",
       kThree,
       {"a.jpg", "b.jpg"},
       200,
       {"a.jpg", "b.jpg"}},
      {"files in use alone over the limit stay",
       kThree,
       {"a.jpg", "b.jpg", "c.jpg"},
       0,
       {"a.jpg", "b.jpg", "c.jpg"}},
      {"a limit of nothing takes every unused file", kThree, {"b.jpg"}, 0, {"b.jpg"}},
      {"a big old file goes before several small ones",
       {{"big.jpg", 1000, 500}, {"s1.jpg", 10, 400}, {"s2.jpg", 10, 10}},
       {},
       100,
       {"s1.jpg", "s2.jpg"}},
      {"a running download's temporary stays, a stale one goes",
       {{"run.jmf", 100, 900}, {"stale.jmf", 100, 800}, {"d.jpg", 100, 10}},
       {"run.jmf"},
       200,
       {"run.jmf", "d.jpg"}},
      {"equal times go by name",
       {{"y.jpg", 100, 50}, {"x.jpg", 100, 50}, {"z.jpg", 100, 50}},
       {},
       200,
       {"y.jpg", "z.jpg"}},
  };
  for (const auto& c : cases) {
    const TempFolder folder;
    WriteFixture(folder, c.files);
    CacheUse use;
    for (const std::string& name : c.inUse) use.Hold(folder / name);

    const std::uint64_t total = TrimCacheFolder(folder.Slashed(), c.limit, use);

    EXPECT_EQ(FolderEntries(folder.Path()), c.remain) << c.what;
    std::uint64_t remaining = 0;
    for (const FixtureFile& file : c.files)
      if (c.remain.contains(file.name)) remaining += file.bytes;
    EXPECT_EQ(total, remaining) << c.what;
  }
}

// Only regular files right inside the folder are counted or deleted: a
// symlink (to a file outside, however big and old), a folder and what is in
// it stay. A copy's validators go with it and are not counted on their own.
TEST(CacheTrim, TouchesNothingButTheFolderOwnRegularFiles) {
  const TempFolder outside;
  WriteFileBytes(outside / "precious.jpg", std::string(5000, 'p'));
  SetLastUse(outside / "precious.jpg", 10000);
  const TempFolder folder;
  WriteFixture(folder, {{"old.jpg", 100, 300}, {"new.jpg", 100, 10}});
  ASSERT_TRUE(KeepValidators(folder / "old.jpg", {"\"e1\"", ""}));
  fs::create_symlink(outside / "precious.jpg", folder / "link.jpg");
  fs::create_directory(folder / "sub");
  WriteFixture(folder, {{"sub/inner.jpg", 5000, 10000}});
  CacheUse use;

  const std::uint64_t total = TrimCacheFolder(folder.Slashed(), 150, use);

  EXPECT_EQ(total, 100u);
  EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{"new.jpg", "link.jpg", "sub"}));
  EXPECT_TRUE(fs::exists(folder / "sub/inner.jpg"));
  EXPECT_EQ(fs::file_size(outside / "precious.jpg"), 5000u);
}

// What the window shows stays until the window lets it go; holds are counted
// and paths match however they are spelt.
TEST(CacheTrim, TheRegistrySaysWhatIsInUse) {
  const TempFolder folder;
  WriteFixture(folder, {{"strip.jpg", 100, 300}, {"grid.jpg", 100, 300}, {"held.jpg", 100, 300}});
  CacheUse use;
  use.AddShown(CacheUse::View::Strip, folder.Slashed() + "./strip.jpg");
  use.AddShown(CacheUse::View::Grid, folder / "grid.jpg");
  use.Hold(folder / "held.jpg");
  use.Hold(folder / "held.jpg");
  use.Release(folder / "held.jpg");

  TrimCacheFolder(folder.Slashed(), 0, use);
  EXPECT_EQ(FolderEntries(folder.Path()),
            (std::set<std::string>{"strip.jpg", "grid.jpg", "held.jpg"}));

  use.ClearShown(CacheUse::View::Strip);
  use.Release(folder / "held.jpg");
  TrimCacheFolder(folder.Slashed(), 0, use);
  EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{"grid.jpg"}));
}

// The worker trims at start and again once a download has added a file,
// publishing the size each time.
TEST(CacheTrimThread, TrimsAtStartAndAfterEachAddition) {
  const TempFolder folder;
  WriteFixture(folder, {{"a.jpg", 100, 300}, {"b.jpg", 100, 200}});
  CacheUse use;
  CacheTrimThread trim(folder.Slashed(), 150, use);

  ASSERT_TRUE(WaitFor([&] { return trim.Passes() >= 1; }));
  EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{"b.jpg"}));
  EXPECT_EQ(LatestCacheSize(), (CacheSize{100, 150}));

  const std::uint64_t passes = trim.Passes();
  WriteFileBytes(folder / "c.jpg", std::string(100, 'c'));
  use.NoteAdded();
  ASSERT_TRUE(WaitFor([&] { return trim.Passes() > passes; }));
  EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{"c.jpg"}));
  EXPECT_EQ(LatestCacheSize(), (CacheSize{100, 150}));

  trim.Stop();
  trim.WaitFor();
  EXPECT_TRUE(trim.Finished());
}

}  // namespace

}  // namespace tessivar
