#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "catalogue/DirectoryFile.h"
#include "faults/FaultFolders.h"
#include "faults/WorkerRun.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "sync/GetBlocksThread.h"
#include "sync/GetDBThread.h"
#include "sync/RecordingWindow.h"
#include "sync/ScheduleThread.h"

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
                {"AddStripPicture", -1, cached, true, "cached picture", -1, "it's \"one\""},
                {"AddStripPicture", -1, fetched, true, "fetched picture", -1, "it's \"two\""}}));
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
