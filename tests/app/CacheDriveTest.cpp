/*
 * Checks how a volume is chosen for the cache folder and how that folder is kept, created or
 * refused. Most tests pass a made-up volume list and a folder check to the functions under test,
 * then compare the returned root or the CacheFolder global with the expected path. Real temporary
 * folders stand in for volume roots wherever something has to be created on disk. CacheFolder and
 * AppFolder are both input and result, so the fixture saves them for each test. The last test runs
 * against the mounted volumes of the machine itself.
 */
#include "app/CacheDrive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "AppTestSupport.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using platform::Volume;
using platform::VolumeKind;

// The fraction of a byte is cut off: GiB(0.99) gives 1063004405 bytes, just short of the
// 1073741824 that make one whole GiB.
constexpr std::uint64_t GiB(double amount) {
  return static_cast<std::uint64_t>(amount * (std::uint64_t{1} << 30));
}

// Volumes with given free space; counts how often it is asked.
class FakeVolumes : public platform::VolumeSource {
 public:
  // The system volume is "/" unless a test says otherwise, so a listed "/" is passed over however
  // much space it has.
  explicit FakeVolumes(std::vector<Volume> volumes, std::string systemRoot = "/")
      : volumes_(std::move(volumes)), systemRoot_(std::move(systemRoot)) {}

  std::vector<Volume> List() const override {
    ++calls;
    return volumes_;
  }
  std::string SystemVolumeRoot() const override {
    ++calls;
    return systemRoot_;
  }

  // Mutable because both overrides are const and still have to count; a listing and a question for
  // the system root each add one.
  mutable int calls = 0;

 private:
  std::vector<Volume> volumes_;
  std::string systemRoot_;
};

// Takes the folder check out of the decision, so that only the volume list counts.
const CacheFolderCheck kAnyRootWorks = [](const std::string&) { return true; };

class CacheDriveTest : public ::testing::Test {
 protected:
  // The member `saved` is initialised before this body runs, so it holds the earlier AppFolder and
  // not the one assigned here.
  CacheDriveTest() { AppFolder = "/opt/tessivar/"; }
  apptest::SavedEnvironment saved;
};

TEST_F(CacheDriveTest, ChoosesTheFixedVolumeWithTheMostWholeGiBFree) {
  // An expected "/opt/tessivar/" is the fixture's AppFolder, the answer when no volume qualifies.
  // Space is compared in whole GiB: 12.4 and 12.9 both count as 12, so the earlier "/data/" wins
  // although "/srv/" has more bytes free.
  const struct {
    const char* name;
    std::vector<Volume> volumes;
    std::set<std::string> uncreatable;
    const char* chosen;
  } cases[] = {
      {"most space wins, the system volume never",
       {{"/", VolumeKind::Fixed, GiB(100)},
        {"/data/", VolumeKind::Fixed, GiB(5.7)},
        {"/srv/", VolumeKind::Fixed, GiB(12.2)}},
       {},
       "/srv/"},
      {"equal whole GiB: the earlier mount point",
       {{"/data/", VolumeKind::Fixed, GiB(12.4)}, {"/srv/", VolumeKind::Fixed, GiB(12.9)}},
       {},
       "/data/"},
      {"only the system volume", {{"/", VolumeKind::Fixed, GiB(100)}}, {}, "/opt/tessivar/"},
      {"every other volume under 1 GiB",
       {{"/", VolumeKind::Fixed, GiB(100)},
        {"/data/", VolumeKind::Fixed, GiB(0.99)},
        {"/srv/", VolumeKind::Fixed, 0}},
       {},
       "/opt/tessivar/"},
      {"free space unreadable",
       {{"/data/", VolumeKind::Fixed, std::nullopt}, {"/srv/", VolumeKind::Fixed, GiB(2)}},
       {},
       "/srv/"},
      {"only unreadable free space",
       {{"/data/", VolumeKind::Fixed, std::nullopt}},
       {},
       "/opt/tessivar/"},
      {"RAM, network, removable and optical volumes never win",
       {{"/dev/shm/", VolumeKind::Ram, GiB(900)},
        {"/mnt/nfs/", VolumeKind::Network, GiB(800)},
        {"/media/usb/", VolumeKind::Removable, GiB(700)},
        {"/media/cdrom/", VolumeKind::Optical, GiB(600)},
        {"/other/", VolumeKind::Other, GiB(500)},
        {"/data/", VolumeKind::Fixed, GiB(2)}},
       {},
       "/data/"},
      {"a root where the folder cannot be created",
       {{"/big/", VolumeKind::Fixed, GiB(50)}, {"/small/", VolumeKind::Fixed, GiB(10)}},
       {"/big/"},
       "/small/"},
  };
  for (const auto& c : cases) {
    const FakeVolumes volumes(c.volumes);
    // Refuses just the roots the case lists: with "/big/" refused, the 10 GiB of "/small/" win
    // over its 50.
    const CacheFolderCheck canCreate = [&](const std::string& root) {
      return c.uncreatable.count(root) == 0;
    };
    EXPECT_EQ(ChooseCacheDrive(volumes, canCreate), c.chosen) << c.name;
  }
}

TEST_F(CacheDriveTest, AnExistingCacheFolderStaysAndNoVolumeIsExamined) {
  const testsupport::TempFolder existing;
  CacheFolder = existing.Slashed();
  const FakeVolumes volumes({{"/srv/", VolumeKind::Fixed, GiB(500)}});
  PrepareCacheFolder(volumes, kAnyRootWorks);
  EXPECT_EQ(CacheFolder, existing.Slashed());
  // Zero calls shows that the volumes were not even listed, which could be slow or wake a drive;
  // an unchanged path alone would not prove it.
  EXPECT_EQ(volumes.calls, 0);
}

TEST_F(CacheDriveTest, AMissingCacheFolderIsCreatedOnTheChosenVolume) {
  const testsupport::TempFolder small, big;
  // The parent "gone" does not exist either. The result must be the folder directly under the
  // chosen root, not this old path created again.
  CacheFolder = big.Slashed() + "gone/tessivarcache/";
  const FakeVolumes volumes(
      {{small.Slashed(), VolumeKind::Fixed, GiB(3)}, {big.Slashed(), VolumeKind::Fixed, GiB(30)}});
  PrepareCacheFolder(volumes, kAnyRootWorks);
  EXPECT_EQ(CacheFolder, big.Slashed() + "tessivarcache/");
  EXPECT_TRUE(std::filesystem::is_directory(CacheFolder));
}

TEST_F(CacheDriveTest, WithoutAVolumeTheCacheFolderIsCreatedWithItsParentsInTheAppFolder) {
  const testsupport::TempFolder folder;
  // Neither "portable" nor "tessivar" exists yet, so creating the cache folder has to make three
  // levels.
  AppFolder = folder.Slashed() + "portable/tessivar/";
  CacheFolder = "";
  PrepareCacheFolder(FakeVolumes({}), kAnyRootWorks);
  EXPECT_EQ(CacheFolder, AppFolder + "tessivarcache/");
  EXPECT_TRUE(std::filesystem::is_directory(CacheFolder));
}

TEST_F(CacheDriveTest, ACacheFolderThatCannotBeCreatedIsNotAnError) {
  const testsupport::TempFolder folder;
  // A path below a plain file cannot become a folder, whatever rights the user has, so creation
  // fails for root as well.
  const auto notAFolder = folder.Slashed() + "plain-file";
  std::ofstream(notAFolder) << "x";
  CacheFolder = "/nonexistent-tessivar-cache/";
  const FakeVolumes volumes({{notAFolder + "/", VolumeKind::Fixed, GiB(40)}});
  EXPECT_NO_THROW(PrepareCacheFolder(volumes, kAnyRootWorks));
  // The chosen path is assigned even though creating it failed; the following check shows that
  // nothing is there.
  EXPECT_EQ(CacheFolder, notAFolder + "/tessivarcache/");
  EXPECT_FALSE(std::filesystem::exists(CacheFolder));
}

TEST_F(CacheDriveTest, TheRealFolderCheckCreatesNothing) {
  const testsupport::TempFolder folder;
  const auto root = folder.Slashed();
  std::filesystem::create_directory(root + "writable");
  std::filesystem::create_directories(root + "has-cache/tessivarcache");
  std::filesystem::create_directory(root + "file-in-the-way");
  std::ofstream(root + "file-in-the-way/tessivarcache") << "x";
  std::ofstream(root + "plain-file") << "x";
  const struct {
    std::string root;
    bool usable;
  } cases[] = {
      {root + "writable/", true},         {root + "has-cache/", true},
      {root + "file-in-the-way/", false}, {root + "plain-file/", false},
      {root + "missing/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CanCreateCacheFolder(c.root), c.usable) << c.root;
  // The root was reported usable above, yet asking must leave no folder behind.
  EXPECT_FALSE(std::filesystem::exists(root + "writable/tessivarcache"));
}

// A cache folder on a shared volume (where /tmp is a volume of its own, say)
// that another user made, or may write to, would let them plant links at the
// names the downloads use: it is passed over like a volume that cannot be
// written, and the one made instead is closed to others.
TEST_F(CacheDriveTest, ACacheFolderNotThisUsersOwnIsPassedOver) {
  const testsupport::TempFolder folder;
  const auto root = folder.Slashed();
  // The permissions are set in a step of their own because the mode of a newly created folder is
  // narrowed by the process's umask, which could remove the very write bits these cases need.
  const auto makeCacheFolder = [&](const std::string& volume, fs::perms perms) {
    fs::create_directories(root + volume + "/tessivarcache");
    fs::permissions(root + volume + "/tessivarcache", perms);
  };
  makeCacheFolder("own", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  makeCacheFolder("others-write", fs::perms::all);
  makeCacheFolder("group-writes", fs::perms::owner_all | fs::perms::group_all);
  fs::create_directories(root + "linked");
  // The link leads to the "own" folder, which passes by itself, so a refusal here can only come
  // from the link.
  fs::create_directory_symlink(root + "own/tessivarcache", root + "linked/tessivarcache");
  fs::create_directories(root + "fresh");
  const struct {
    std::string volume;
    bool usable;
  } cases[] = {
      {"own", true},     {"others-write", false}, {"group-writes", false},
      {"linked", false}, {"fresh", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CanCreateCacheFolder(root + c.volume + "/"), c.usable) << c.volume;

  // The larger volume holds a folder others may write to: the smaller one is used.
  CacheFolder = "/nonexistent-tessivar-cache/";
  // By space alone the 50 GiB volume would win; the real folder check has to rule it out before
  // the 5 GiB one is taken.
  const FakeVolumes volumes({{root + "fresh/", VolumeKind::Fixed, GiB(5)},
                             {root + "others-write/", VolumeKind::Fixed, GiB(50)}});
  PrepareCacheFolder(volumes, CanCreateCacheFolder);
  EXPECT_EQ(CacheFolder, root + "fresh/tessivarcache/");
  // The mask keeps the nine read, write and execute bits and the special ones, leaving out the
  // file type; the result must be exactly 0700.
  EXPECT_EQ(fs::status(CacheFolder).permissions() & fs::perms::all, fs::perms::owner_all);

  // A set folder that others may write to is not kept either.
  CacheFolder = root + "others-write/tessivarcache/";
  // Here the folder already exists, so existence alone is not enough to keep it: it has to pass
  // the same ownership and permission rules.
  PrepareCacheFolder(FakeVolumes({{root + "fresh/", VolumeKind::Fixed, GiB(5)}}),
                     CanCreateCacheFolder);
  EXPECT_EQ(CacheFolder, root + "fresh/tessivarcache/");
}

// Only root can give a folder away; elsewhere the check above stands alone.
TEST_F(CacheDriveTest, ACacheFolderOfAnotherOwnerIsPassedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
  const testsupport::TempFolder folder;
  const auto root = folder.Slashed();
  fs::create_directories(root + "theirs/tessivarcache");
  // With owner-only permissions the mode gives no ground for refusal, which leaves the owner as
  // the one thing being tested.
  fs::permissions(root + "theirs/tessivarcache", fs::perms::owner_all);
  ASSERT_EQ(::chown((root + "theirs/tessivarcache").c_str(), 65534, 65534), 0);
  EXPECT_FALSE(CanCreateCacheFolder(root + "theirs/"));
  CacheFolder = root + "theirs/tessivarcache/";
  AppFolder = root + "app/";
  // With no volumes to choose from, the new folder goes below AppFolder, which was moved into the
  // temporary folder so that root does not write to the real one.
  PrepareCacheFolder(FakeVolumes({}), CanCreateCacheFolder);
  EXPECT_EQ(CacheFolder, AppFolder + "tessivarcache/");
}

TEST_F(CacheDriveTest, OnThisMachineTheChoiceIsAFixedNonSystemRootOrTheAppFolder) {
  const platform::MountedVolumes machine;
  const auto chosen = ChooseCacheDrive();
  // A machine without a suitable second volume is a valid outcome, and there is nothing further to
  // compare.
  if (chosen == AppFolder) return;
  EXPECT_NE(chosen, machine.SystemVolumeRoot());
  const auto volumes = machine.List();
  const auto volume = std::find_if(volumes.begin(), volumes.end(),
                                   [&](const Volume& v) { return v.root == chosen; });
  ASSERT_NE(volume, volumes.end()) << chosen;
  EXPECT_EQ(volume->kind, VolumeKind::Fixed);
  // Unreadable free space counts as 0 here and so fails, matching the rule that such a volume is
  // not chosen.
  EXPECT_GE(volume->freeBytes.value_or(0), GiB(1));
}

}  // namespace

}  // namespace tessivar
