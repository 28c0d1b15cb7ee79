// The window going away while its workers are mid-transfer on a stalled
// server: it ends every worker it started within a bound far below the
// transfers' own time-outs, and no worker reaches it afterwards.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Thread.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/CacheTrimThread.h"
#include "sync/PackedFile.h"
#include "sync/PreviewPassPool.h"
#include "sync/ScheduleThread.h"
#include "ui/BlockBarPage.h"
#include "ui/MainFormTestSupport.h"
#include "ui/QtMainThreadDispatcher.h"

namespace tessivar {

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::ContentServer;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;
using uitest::RunIdles;
using uitest::RunLoopUntil;

constexpr int kPictures = 3;

// The window as its scheduler sees it, showing one category of a block's
// catalogue; every other step is the window's own.
class ShownCategory : public MainWindowPort {
 public:
  ShownCategory(MainWindowPort& window, Task shown) : window_(window), shown_(std::move(shown)) {}

  void BuildBlockBar(const std::string& file) override { window_.BuildBlockBar(file); }
  void LoadBlockImage(int block, const std::string& path) override {
    window_.LoadBlockImage(block, path);
  }
  void CatalogueArrived(int block, const std::string& file) override {
    window_.CatalogueArrived(block, file);
  }
  bool SetPreviewImage(int block, int id, const std::string& path) override {
    return window_.SetPreviewImage(block, id, path);
  }
  // Asked of the window all the same, so a late call still reaches it.
  Task CurrentSelection() override {
    window_.CurrentSelection();
    return shown_;
  }
  void ClearPictures() override { window_.ClearPictures(); }
  void AddStripPicture(const std::string& caption, const std::string& path,
                       std::int32_t rowId) override {
    window_.AddStripPicture(caption, path, rowId);
  }
  void ShowLoading() override { window_.ShowLoading(); }
  void ShowDownloadsFailed() override { window_.ShowDownloadsFailed(); }
  void DirectoryFileFetched(DirectoryFileSource source) override {
    window_.DirectoryFileFetched(source);
  }

 private:
  MainWindowPort& window_;
  const Task shown_;
};

class WindowShutdownTest : public uitest::MainFormTest {
 protected:
  WindowShutdownTest() { CacheFolder = cache.Slashed(); }

  // A block catalogue of kPictures pictures of one category, packed as the
  // server publishes it: each picture and the first row's preview image
  // stall mid-body.
  void PublishStalledCatalogue(const std::string& path) {
    const std::string plain = scratch / "plain.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(plain.c_str(), &db), SQLITE_OK);
    std::string sql =
        "create table pic_new (ID integer, T1 text, T2 text, T3 text, durl text, URLT text, "
        "KT text, LCLT text);";
    for (int id = 1; id <= kPictures; ++id) {
      const std::string picture = "pic/" + std::to_string(id) + ".jpg";
      Stalled(picture);
      const std::string preview = id == 1 ? "'" + Stalled("img/1.jpg") + "'" : "NULL";
      sql += "insert into pic_new values (" + std::to_string(id) + ", 'People', 'Lakes', '', " +
             preview + ", '" + server.Url(picture) + "', '', NULL);";
    }
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::filesystem::path packed = server.Root() / path;
    std::filesystem::create_directories(packed.parent_path());
    ASSERT_TRUE(PackFile(plain, packed.string()));
  }

  // A file at `path` whose answer stalls mid-body; its URL.
  std::string Stalled(const std::string& path) {
    server.AddFile(path, std::string(256 * 1024, 'x'));
    server.StallMidBody(path);
    stalledPaths.push_back(path);
    return server.Url(path);
  }

  // Runs the event loop, so any step a worker still queues runs, until
  // `count` more threads have ended than before `endings` and the server
  // answers nothing more.
  bool RunUntilEnded(std::uint64_t endings, int count) {
    return RunLoopUntil(
        [&] { return platform::Thread::Endings() >= endings + count && server.Running() == 0; });
  }

  TempFolder cache;
  TempFolder scratch;
  QtMainThreadDispatcher dispatcher;
  ContentServer server{scratch.Path() / "site"};
  std::vector<std::string> stalledPaths;
};

TEST_F(WindowShutdownTest, GoingAwayMidTransferEndsEveryWorkerPromptlyAndNoneReachesItAfter) {
  const std::string catalogue = folder / "b.db";
  PublishStalledCatalogue("db/b.pak");
  // The other block's catalogue download stalls; its catalogue of an earlier
  // run would make the block ready through the window once the download ended.
  Stalled("db/a.pak");
  WriteFileBytes(folder / "a.db", "earlier catalogue");
  WriteSettings("[DDF]\nurl=" + server.Url("ddf.txt") + "\n");
  std::unique_ptr<TFormMain> window = MakeWindow();
  ShownCategory shown(window->ContentPort(), {catalogue, "pic_new", "People", "Lakes", ""});
  window->workers.startScheduler = [&shown] { return new ScheduleThread(shown); };
  window->workers.startMessageClient = [&] { return SilentMessageClient(*window); };
  // A limit of one byte: the trim has work at every download.
  window->workers.startCacheTrim = [] { return new CacheTrimThread(CacheFolder, 1); };
  window->show();
  ASSERT_TRUE(RunIdles());

  const std::string directoryFile = folder / "df.rar";
  WriteFileBytes(directoryFile,
                 "[BLOCK]\nnum=2\n[bk1]\ntxt=Scenery\ndb=a.db\ndurl=" + server.Url("db/a.pak") +
                     "\n[bk2]\ntxt=People\ndb=b.db\ndurl=" + server.Url("db/b.pak") + "\n");
  window->ContentPort().BuildBlockBar(directoryFile);
  // The second block, opened while its catalogue comes, opens once it has
  // arrived, and its preview pass starts though the first block's catalogue
  // is still coming; that catalogue and the pass's image are both held. (Two
  // running answers alone could still be the second catalogue's.)
  BlockBarPage& bar = Probe(*window).BlockBar();
  bar.OpenBlock(bar.BlockButtons().at(1));
  ASSERT_TRUE(RunLoopUntil([&] {
    const std::vector<std::string> asked = server.RequestedPaths();
    return std::ranges::find(asked, "/img/1.jpg") != asked.end() && server.Running() == 2;
  }));
  window->workers.assignScheduleTask(catalogue, "pic_new", "People", "Lakes", "");
  ASSERT_TRUE(RunLoopUntil([&] { return server.Running() == 2 + kPictures; }));

  // The fetchers, the scheduler, the preview pool's threads, the message
  // client, the cache trim and the held catalogue download.
  constexpr int kWorkersLeft = kPictures + 4 + PreviewPassPool::kThreads;
  const std::uint64_t endings = platform::Thread::Endings();
  const Clock::time_point start = Clock::now();
  window.reset();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  std::printf("the window went in %lld ms\n", static_cast<long long>(elapsed));
  EXPECT_LT(elapsed, 10000);

  // Released answers would let a worker that had not stopped go on to the
  // window, now freed.
  for (const std::string& path : stalledPaths) server.ClearFault(path);
  EXPECT_TRUE(RunUntilEnded(endings, kWorkersLeft));
  EXPECT_TRUE(RunIdles());
}

}  // namespace

}  // namespace tessivar
