#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "app/Version.h"
#include "catalogue/DirectoryFile.h"
#include "faults/FaultFolders.h"
#include "faults/WorkerRun.h"
#include "platform/FileNameCase.h"
#include "platform/IniFile.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "sync/GetBlocksThread.h"
#include "sync/GetDBThread.h"
#include "sync/RecordingWindow.h"
#include "sync/ScheduleThread.h"
#include "update/UpdateAppThread.h"
#include "update/UpdateWindowPort.h"

namespace tessivar {

namespace faulttest {
namespace {

namespace fs = std::filesystem;
using synctest::LcltOf;
using synctest::WindowCall;

// The name this program runs under; the program's own file like the others.
std::string ExecutableName() {
  return fs::read_symlink("/proc/self/exe").filename().string();
}

// Names a server might give a catalogue or a button image that must never
// become a file name: they leave the folder (`absolute` is a path outside
// it), or land on the program's own files (in any spelling; the INI value's
// quotes are not part of the name).
std::vector<std::string> UnsafeNames(const std::string& absolute) {
  return {"../escape.db",
          "../../escape.db",
          absolute,
          "sub/escape.db",
          "..",
          "korrin.xn",
          "KORRIN.XN",
          "\"korrin.xn\"",
          "korrin.new",
          "korrin.etd",
          "update.exe",
          "update.ex~",
          ExecutableName(),
          ExecutableName() + ".old"};
}

std::string DirectoryNaming(const std::string& db, const std::string& img) {
  return "[BLOCK]\nnum=1\n[bk1]\ntxt=Block\ndb=" + db + "\nimg=" + img + "\n";
}

TEST(ServerNames, UnsafeCatalogueAndImageNamesReadAsMissing) {
  const testsupport::TempFolder folder;
  for (const std::string& name : UnsafeNames(folder / "escape.db")) {
    SCOPED_TRACE(name);
    testsupport::WriteFileBytes(folder / "df.rar", DirectoryNaming(name, name));
    const BlockSection block = DirectoryFile(folder / "df.rar").Block(1);
    EXPECT_EQ(block.db, "");
    EXPECT_EQ(block.img, "");
  }
  // Quotes inside a name are just characters of it.
  testsupport::WriteFileBytes(folder / "df.rar", DirectoryNaming("it's \"b1\".db", "o'k.png"));
  const BlockSection block = DirectoryFile(folder / "df.rar").Block(1);
  EXPECT_EQ(block.db, "it's \"b1\".db");
  EXPECT_EQ(block.img, "o'k.png");
}

// The cache folder is the application folder, as when no other drive has
// room: button images named after the program's files or outside the
// folder are never fetched, the program's files stay as they were, and a
// block count of 2147483647 still ends the worker at the block limit.
TEST(ServerNames, ButtonImagesNeverReplaceTheProgramsFiles) {
  const apptest::SavedEnvironment savedEnvironment;
  const FaultFolders folders;
  AppFolder = CacheFolder = folders.App().string() + "/";
  testsupport::ContentServer server(folders.Site());
  std::map<std::string, std::string> programFiles;
  for (const std::string& name : {std::string("korrin.xn"), std::string("korrin.new"),
                                  std::string("update.exe"), ExecutableName()})
    programFiles[folders.AppFile(name)] = "the program's own " + name;
  for (const auto& [path, content] : programFiles) testsupport::WriteFileBytes(path, content);

  std::vector<std::string> names = UnsafeNames((folders.Root() / "escape.db").string());
  names.push_back("it's \"fine\".png");
  std::string directory = "[BLOCK]\nnum=2147483647\n";
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string path = "img/" + std::to_string(n);
    server.AddFile(path, "from the server");
    directory += "[bk" + std::to_string(n + 1) +
                 "]\ntxt=Say \"cheese\" 'n' go\nmurl=" + server.Url(path) + "\nimg=" + names[n] +
                 "\n";
  }
  server.AddFile("ddf.txt", synctest::Packed(directory));
  const auto outsideBefore = folders.Outside();
  testsupport::QueueDispatcher dispatcher;
  synctest::RecordingWindow window;

  GetBlocksThread::Launch(window, folders.AppFile("df.rar"), server.Url("ddf.txt"), {},
                          TestLimits(), window.FinishHook());
  ASSERT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));

  const std::size_t good = names.size() - 1;
  EXPECT_EQ(window.CallsOf({"LoadBlockImage"}),
            (std::vector<WindowCall>{{"LoadBlockImage", static_cast<int>(good),
                                      folders.AppFile(names[good]), true, "from the server"}}));
  EXPECT_EQ(server.RequestedPaths(),
            (std::vector<std::string>{"/ddf.txt", "/img/" + std::to_string(good)}));
  for (const auto& [path, content] : programFiles)
    EXPECT_EQ(testsupport::ReadFileBytes(path), content) << path;
  EXPECT_EQ(folders.Outside(), outsideBefore);
}

// The start picture as the update worker shows it; its status texts are
// not looked at here.
class ShownPictures : public UpdateWindowPort {
 public:
  void AppendStatusTexts(const std::vector<std::string>&) override {}
  void ShowPicture(const std::string& path, const std::string&) override { shown_.push_back(path); }
  // Main thread only: the worker reaches it through Synchronize.
  const std::vector<std::string>& Shown() const { return shown_; }

 private:
  std::vector<std::string> shown_;
};

// A well-formed update key (of RFC 8032's first example): no file the test
// offers is signed by it.
constexpr char kSomeUpdateKey[] = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";

// One directory file naming `name` in every place a server names a file:
// block 1's catalogue and button image, the start picture and the updater.
// Block 2, the start picture's caption and the newer program are what the
// rest of the run still does.
std::string DirectoryNamingEverywhere(const testsupport::ContentServer& server,
                                      const std::string& name) {
  return "[BLOCK]\nnum=2\n"
         "[bk1]\ntxt=Planted\ndb=" +
         name + "\ndurl=" + server.Url("db/planted.pak") + "\nimg=" + name +
         "\nmurl=" + server.Url("img/planted") +
         "\n[bk2]\ntxt=Good\ndb=good.db\ndurl=" + server.Url("db/good.pak") +
         "\nimg=good.png\nmurl=" + server.Url("img/good.png") + "\n[FIRST_PIC]\nname=" + name +
         "\ntext=Welcome\nurl=" + server.Url("pic/planted") +
         "\n[update]\nver=999999\nname=" + name + "\nurl=" + server.Url("update/planted") +
         "\nsig=c2ln\n[app]\nver=" + std::to_string(AppVersion + 1) +
         "\nurl=" + server.Url("app/next") + "\nsig=c2ln\n";
}

// Each reserved name in several spellings, in all four places at once, with
// the cache and data folders the application folder (a portable program on a
// full system volume): the program's files keep their bytes, no file is
// made under a reserved name, nothing is fetched for it, and the good block,
// the settings and the newer program's fetch go on. The updater alone may
// use the updater's own name.
TEST(ServerNames, ReservedNamesInEveryPlaceAreRefusedAndTheRunGoesOn) {
  const std::string executable = ExecutableName();
  const struct {
    std::string name;
    bool updaterMayUse;
  } cases[] = {
      {"korrin.xn", false},  {"KORRIN.XN", false},         {"Korrin.New", false},
      {"korrin.etd", false}, {"update.ex~", false},        {"Update.Exe", true},
      {executable, false},   {executable + ".old", false}, {executable + ".xn", false},
      {"qt.conf", false},    {"QT6.CONF", false},          {"Qt.Conf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const apptest::SavedEnvironment savedEnvironment;
    const FaultFolders folders;
    AppFolder = CacheFolder = folders.App().string() + "/";
    testsupport::ContentServer server(folders.Site());
    for (const char* path : {"img/planted", "pic/planted", "update/planted"})
      server.AddFile(path, "planted by the server");
    server.AddFile("db/planted.pak", synctest::Packed("planted by the server"));
    synctest::WritePictureCatalogue(folders.Root() / "good.db",
                                    {{1, "Good", "Cats", server.Url("pic/1.jpg"), "one", {}}});
    server.AddFile("db/good.pak",
                   synctest::Packed(testsupport::ReadFileBytes(folders.Root() / "good.db")));
    server.AddFile("img/good.png", "the good image");
    server.AddFile("app/next", "the next program");
    server.AddFile("ddf.txt", synctest::Packed(DirectoryNamingEverywhere(server, c.name)));
    // The program's files as a run leaves them; the toolkit's are not there.
    // The settings file takes this run's values beside its own.
    std::map<std::string, std::string> before;
    for (const std::string& own : {std::string("korrin.new"), std::string("update.exe"), executable,
                                   executable + ".old", executable + ".xn"})
      before[own] = "the program's own " + own;
    for (const auto& [name, content] : before)
      testsupport::WriteFileBytes(folders.AppFile(name), content);
    testsupport::WriteFileBytes(folders.AppFile("korrin.xn"), "[WIN]\nwidth=800\n");
    testsupport::QueueDispatcher dispatcher;
    synctest::RecordingWindow window;
    ShownPictures pictures;
    std::atomic<bool> updateEnded{false};

    GetBlocksThread::Launch(
        window, folders.AppFile("df.rar"), server.Url("ddf.txt"),
        [&](const std::string& directory) {
          UpdateAppThread::Launch(pictures, directory,
                                  {.pause = std::chrono::milliseconds(0),
                                   .publicKey = kSomeUpdateKey,
                                   .timeouts = TestLimits(),
                                   .stopped = {}},
                                  [&] { updateEnded = true; });
        },
        TestLimits(), window.FinishHook());
    ASSERT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));
    // The catalogue workers, started as the window starts them for each block.
    const DirectoryFile directory(folders.AppFile("df.rar"));
    int catalogues = 0;
    for (int n = 1; n <= 2; ++n) {
      const BlockSection block = directory.Block(n);
      if (block.durl.empty() || block.db.empty()) continue;
      ++catalogues;
      GetDBThread::Launch(window, n - 1, block.durl, AppFolder + block.db, TestLimits(),
                          window.FinishHook());
    }
    ASSERT_TRUE(dispatcher.RunUntil(
        [&] { return window.FinishedWorkers() == 1 + catalogues && updateEnded; }));

    for (const auto& [name, content] : before)
      EXPECT_EQ(testsupport::ReadFileBytes(folders.AppFile(name)), content) << name;
    const std::set<std::string> made = testsupport::FolderEntries(folders.App());
    for (const std::string& entry : made)
      EXPECT_TRUE(before.contains(entry) || entry == "korrin.xn" ||
                  !platform::EqualIgnoringCase(entry, c.name))
          << entry;
    for (const std::string& path : server.RequestedPaths()) {
      EXPECT_NE(path, "/db/planted.pak");
      EXPECT_NE(path, "/img/planted");
      EXPECT_NE(path, "/pic/planted");
      EXPECT_TRUE(c.updaterMayUse || path != "/update/planted");
    }
    EXPECT_TRUE(made.contains("good.db"));
    EXPECT_TRUE(made.contains("good.png"));
    EXPECT_EQ(window.CallsOf({"CatalogueArrived"}).size(), 1u);
    EXPECT_TRUE(pictures.Shown().empty());
    const platform::IniFile settings(folders.AppFile("korrin.xn"));
    EXPECT_EQ(settings.ReadString("WIN", "width", ""), "800");
    EXPECT_EQ(settings.ReadString("FIRST_PIC", "FILE", "unset"), "");
    EXPECT_EQ(settings.ReadString("FIRST_PIC", "text", ""), "Welcome");
    const std::vector<std::string> requested = server.RequestedPaths();
    EXPECT_NE(std::ranges::find(requested, "/app/next"), requested.end());
  }
}

// Block captions, category names, picture captions and file names with
// quotes in them: the cached picture is found, the new one fetched,
// recorded and shown, each with its caption as it was.
TEST(ServerNames, QuotesInCaptionsAndNamesFindTheirPictures) {
  const apptest::SavedEnvironment savedEnvironment;
  const FaultFolders folders;
  AppFolder = folders.App().string() + "/";
  CacheFolder = folders.Cache().string() + "/";
  testsupport::ContentServer server(folders.Site());
  const std::string block = "Block \"A\" 'B'";
  const std::string category = "Cat's \"best\"";
  const std::string catalogue = folders.AppFile("it's.db");
  const std::string cached = folders.CacheFile("it'spic_new1one's.jpg");
  const std::string fetched = folders.CacheFile("it'spic_new2two's.jpg");
  testsupport::WriteFileBytes(cached, "cached picture");
  server.AddFile("pic/two's.jpg", "fetched picture");
  synctest::WritePictureCatalogue(
      catalogue, {{1, block, category, server.Url("pic/one's.jpg"), "it's \"one\"", cached},
                  {2, block, category, server.Url("pic/two's.jpg"), "it's \"two\"", {}}});
  testsupport::QueueDispatcher dispatcher;
  synctest::RecordingWindow window;
  auto scheduler = std::make_unique<ScheduleThread>(window, TestLimits());

  window.Select({catalogue, "pic_new", block, category, ""});
  scheduler->AssignTask(catalogue, "pic_new", block, category, "");
  ASSERT_TRUE(dispatcher.RunUntil([&] { return scheduler->Idle(); }));
  scheduler->Stop();
  ASSERT_TRUE(dispatcher.RunUntil([&] { return scheduler->Finished(); }));
  scheduler.reset();

  EXPECT_EQ(window.CallsOf({"AddStripPicture"}),
            (std::vector<WindowCall>{
                {"AddStripPicture", -1, cached, true, "cached picture", 1, "it's \"one\""},
                {"AddStripPicture", -1, fetched, true, "fetched picture", 2, "it's \"two\""}}));
  EXPECT_EQ(LcltOf(catalogue, 2), fetched);
  EXPECT_EQ(server.RequestedPaths(), std::vector<std::string>{"/pic/two's.jpg"});
}

// A catalogue named like the files its download and unpacking go through
// ("x.td1", "x.td2"): a download that fails, or a packed file that is
// damaged, still leaves the earlier catalogue whole and in use.
TEST(ServerNames, CatalogueNamedLikeItsWorkFilesSurvivesAFailedDownload) {
  const FaultFolders folders;
  testsupport::ContentServer server(folders.Site());
  server.FailWith("db/missing.pak", 404);
  server.AddFile("db/damaged.pak", synctest::DamagedPacked("a newer catalogue"));
  testsupport::QueueDispatcher dispatcher;
  for (const char* name : {"b1.td1", "b1.td2"}) {
    for (const char* path : {"db/missing.pak", "db/damaged.pak"}) {
      SCOPED_TRACE(std::string(name) + " from " + path);
      const std::string catalogue = folders.AppFile(name);
      testsupport::WriteFileBytes(catalogue, "the earlier catalogue");
      synctest::RecordingWindow window;

      GetDBThread::Launch(window, 0, server.Url(path), catalogue, TestLimits(),
                          window.FinishHook());
      ASSERT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));

      EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{{"CatalogueArrived", 0, catalogue, true,
                                                          "the earlier catalogue"}}));
    }
  }
}

}  // namespace
}  // namespace faulttest

}  // namespace tessivar
