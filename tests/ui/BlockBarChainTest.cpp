// The block bar from start to end: a site made by the publishing tool, served
// on 127.0.0.1, fetched by the window's own start-up through the real workers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "MainFormTestSupport.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxText.h"
#include "support/ChildProcess.h"
#include "support/ContentServer.h"
#include "sync/GetBlocksThread.h"
#include "sync/PackedFile.h"
#include "ui/QtMainThreadDispatcher.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ContentServer;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;
using uitest::RunIdles;
using uitest::RunLoopUntil;

// A port on 127.0.0.1 that refuses every connection: bound, never listening.
class RefusingPort {
 public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ::close(fd_);
      throw std::runtime_error("bind failed");
    }
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }

 private:
  int fd_;
  int port_ = 0;
};

struct SourcePicture {
  const char* path;  // block/category/name in the source tree
  int width;
  int height;
  Qt::GlobalColor colour;
};

// Two blocks of two categories each. The first picture (in name order) of a
// block's first category becomes its button picture, kept at its size.
const SourcePicture kTwoBlocks[] = {
    {"Animals/Birds/owl.png", 12, 9, Qt::red},    {"Animals/Birds/wren.png", 6, 6, Qt::green},
    {"Animals/Fish/carp.png", 8, 8, Qt::yellow},  {"Animals/Fish/pike.png", 9, 5, Qt::cyan},
    {"Animals/Fish/tench.png", 4, 7, Qt::gray},   {"Scenery/Hills/alps.png", 10, 14, Qt::blue},
    {"Scenery/Hills/downs.png", 7, 7, Qt::black}, {"Scenery/Lakes/como.png", 5, 9, Qt::magenta},
    {"Scenery/Lakes/garda.png", 6, 4, Qt::white},
};

struct ExpectedButton {
  double x;
  const char* caption;
  QSize picture;
  QColor colour;
};

// The publishing tool's defaults, with the bar moved to the top of the
// panel where a click reaches it.
const ExpectedButton kTwoButtons[] = {
    {260, "Animals", {12, 9}, Qt::red},
    {440, "Scenery", {10, 14}, Qt::blue},
};

// Near enough for a JPEG of one colour.
bool LooksLike(const QColor& seen, const QColor& wanted) {
  return std::abs(seen.red() - wanted.red()) < 40 && std::abs(seen.green() - wanted.green()) < 40 &&
         std::abs(seen.blue() - wanted.blue()) < 40;
}

// Windows started the way the program starts them, with the directory
// download as the real worker, against a content server serving a site
// folder. The application and cache folders are temporary.
class BlockBarChainTest : public uitest::MainFormTest {
 protected:
  BlockBarChainTest() { CacheFolder = cache.Slashed(); }

  ~BlockBarChainTest() override {
    // Stopping the server releases every held answer, so each worker ends;
    // none may reach a window after it is gone.
    server.reset();
    CloseWindows();
  }

  void CloseWindows() {
    EXPECT_TRUE(RunLoopUntil([&] { return WorkersEnded(); }));
    windows.clear();
  }

  bool WorkersEnded() const {
    if (*runningDirectoryDownloads != 0) return false;
    for (const auto& window : windows)
      if (window->RunningCatalogueDownloads() != 0) return false;
    return true;
  }

  void DrawSource(std::span<const SourcePicture> pictures) const {
    for (const SourcePicture& picture : pictures) {
      const fs::path file = source.Path() / picture.path;
      fs::create_directories(file.parent_path());
      QImage image(picture.width, picture.height, QImage::Format_RGB32);
      image.fill(picture.colour);
      ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
    }
  }

  // The site for the server's address, its directory file in the program's
  // own code page.
  void Publish() const {
    const testsupport::ChildProcess::Ended published = testsupport::RunProgram(
        TESSIVAR_PUBLISH,
        {.arguments = {"--source", source.Path().string(), "--out", server->Root().string(),
                       "--base-url", server->Url(""), "--codepage",
                       platform::CodePage::Ansi().Name(), "--bar-top", "5"}});
    ASSERT_EQ(published.exitCode, 0) << published.errors;
  }

  void PointSettingsAt(const std::string& directoryUrl) {
    WriteSettings("[DDF]\nurl=" + directoryUrl + "\n[WIN]\nwidth=1188\nheight=658\nstate=0\n");
  }

  // A new window wired like the program's entry; its start-up runs at its
  // first idle.
  TFormMain& StartWindow() {
    windows.push_back(MakeWindow());
    TFormMain& window = *windows.back();
    window.Workers.StartDirectoryDownload = [this, &window](const std::string& file,
                                                            const std::string& url) {
      ++directoryDownloadStarts;
      ++*runningDirectoryDownloads;
      GetBlocksThread::Launch(
          window, file, url,
          [this](const std::string& directoryFile) {
            const std::lock_guard lock(updateStartsMutex);
            updateStarts.push_back(directoryFile);
          },
          {}, [running = runningDirectoryDownloads] { --*running; });
    };
    window.show();
    EXPECT_TRUE(RunIdles());
    return window;
  }

  bool DirectoryDownloadEnded() const {
    return directoryDownloadStarts == 1 && *runningDirectoryDownloads == 0;
  }

  static bool AllReady(const TFormMain& window) {
    if (window.FBlockData.empty()) return false;
    for (const _tagBlockData& block : window.FBlockData)
      if (!block.ready) return false;
    return true;
  }

  // The whole start: the bar with its pictures and every block ready.
  bool StartEnded(const TFormMain& window) const {
    return DirectoryDownloadEnded() && AllReady(window);
  }

  void ForgetUpdateStarts() {
    const std::lock_guard lock(updateStartsMutex);
    updateStarts.clear();
  }

  std::vector<std::string> UpdateStarts() {
    const std::lock_guard lock(updateStartsMutex);
    return updateStarts;
  }

  // A published catalogue as the window should have it in place.
  std::string UnpackedFromSite(const std::string& path) const {
    const std::string unpacked = scratch / "unpacked";
    EXPECT_TRUE(UnpackFile((server->Root() / path).string(), unpacked));
    return ReadFileBytes(unpacked);
  }

  void ExpectTwoButtons(const TFormMain& window) const {
    ASSERT_EQ(window.FBlockButtons.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const TvxBitmapButton* button = window.FBlockButtons[i];
      const ExpectedButton& expected = kTwoButtons[i];
      EXPECT_EQ(button->parentItem(), window.TopToolPanel);
      EXPECT_EQ(button->X(), expected.x);
      EXPECT_EQ(button->Y(), 5);
      EXPECT_EQ(button->Width(), 100);
      EXPECT_EQ(button->Height(), 30);
      EXPECT_EQ(button->BitmapSize(), 80);
      EXPECT_EQ(button->Text(), expected.caption);
      const QImage picture = button->Bitmap();
      EXPECT_EQ(picture.size(), expected.picture);
      if (!picture.isNull()) {
        EXPECT_TRUE(LooksLike(picture.pixelColor(picture.rect().center()), expected.colour));
      }
    }
  }

  static void ClickBlock(TFormMain& window, std::size_t index) {
    const TvxControl* button = window.FBlockButtons.at(index);
    const QPoint centre =
        window.dxSceneMain->mapFromScene(button->mapToScene(button->boundingRect().center()));
    scenetest::Click(window.dxSceneMain->viewport(), centre);
  }

  static bool SpinnerRuns(const TFormMain& window) {
    return window.AniIndicator1->Visible() && window.AniIndicator1->Enabled();
  }

  std::set<std::string> RequestedPaths() const {
    std::set<std::string> paths;
    for (const ContentServer::Request& request : server->Requests()) paths.insert(request.path);
    return paths;
  }

  TempFolder cache;
  TempFolder source;
  TempFolder scratch;
  QtMainThreadDispatcher dispatcher;
  std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>(scratch.Path() / "site");
  std::shared_ptr<std::atomic<int>> runningDirectoryDownloads =
      std::make_shared<std::atomic<int>>(0);
  int directoryDownloadStarts = 0;
  std::mutex updateStartsMutex;
  std::vector<std::string> updateStarts;
  std::vector<std::unique_ptr<TFormMain>> windows;
};

TEST_F(BlockBarChainTest, APublishedSiteBuildsTheBarAndALateCatalogueOpensItsBlockOnArrival) {
  DrawSource(kTwoBlocks);
  Publish();
  PointSettingsAt(server->Url("ddf.txt"));
  server->Stall("blocks/b2.db");
  TFormMain& window = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] {
    return DirectoryDownloadEnded() && window.FBlockData.size() == 2 && window.FBlockData[0].ready;
  }));

  ExpectTwoButtons(window);
  EXPECT_EQ(UpdateStarts(), std::vector<std::string>{folder / "df.rar"});
  EXPECT_EQ(ReadFileBytes(folder / "b1.db"), UnpackedFromSite("blocks/b1.db"));
  for (const char* picture : {"b1.jpg", "b2.jpg"})
    EXPECT_EQ(ReadFileBytes(cache / picture), ReadFileBytes(server->Root() / "blocks" / picture));
  EXPECT_FALSE(window.FBlockData[1].ready);
  EXPECT_FALSE(fs::exists(folder / "b2.db"));

  ClickBlock(window, 1);
  EXPECT_EQ(window.FPendingBlock, window.FBlockButtons[1]);
  EXPECT_TRUE(SpinnerRuns(window));
  EXPECT_TRUE(LastOpenedBlock.isNull());

  server->ClearFault("blocks/b2.db");
  ASSERT_TRUE(RunLoopUntil([&] { return LastOpenedBlock == window.FBlockButtons[1]; }));
  EXPECT_FALSE(window.AniIndicator1->Visible());
  EXPECT_EQ(window.FPendingBlock, nullptr);
  EXPECT_EQ(window.FCatalogFile, folder / "b2.db");
  EXPECT_EQ(window.FSelectedT1, "Scenery");
  EXPECT_EQ(window.TextGuid->Text(), "Scenery");
  EXPECT_TRUE(window.PreviewScrollBox->Visible());
  EXPECT_EQ(ReadFileBytes(folder / "b2.db"), UnpackedFromSite("blocks/b2.db"));
}

TEST_F(BlockBarChainTest, AFirstStartWithTheServerDownHasNoBarAndTheWindowStillWorks) {
  const RefusingPort down;
  PointSettingsAt(down.Url("ddf.txt"));
  TFormMain& window = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return DirectoryDownloadEnded(); }));

  EXPECT_TRUE(window.FBlockButtons.empty());
  EXPECT_FALSE(fs::exists(folder / "df.rar"));
  EXPECT_TRUE(UpdateStarts().empty());
  EXPECT_TRUE(RunIdles(3));

  // The exit path closes the window and keeps its size for the next start.
  const QSize size = window.size();
  uitest::CloseCounter closes(&window);
  window.BtnExitClick();
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(RunLoopUntil([&] { return closes.Count() == 1; }));
  EXPECT_EQ(sleeps, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)});
  platform::IniFile settings(folder / "korrin.xn");
  EXPECT_EQ(settings.ReadInteger("WIN", "width", 0), size.width());
  EXPECT_EQ(settings.ReadInteger("WIN", "height", 0), size.height());
  EXPECT_EQ(settings.ReadString("DDF", "url", ""), down.Url("ddf.txt"));
}

TEST_F(BlockBarChainTest, ALaterStartWithTheServerDownUsesWhatTheEarlierStartLeft) {
  DrawSource(kTwoBlocks);
  Publish();
  PointSettingsAt(server->Url("ddf.txt"));
  const TFormMain& first = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return StartEnded(first); }));
  const std::string catalogues[] = {ReadFileBytes(folder / "b1.db"),
                                    ReadFileBytes(folder / "b2.db")};
  const std::string pictures[] = {ReadFileBytes(cache / "b1.jpg"), ReadFileBytes(cache / "b2.jpg")};
  CloseWindows();
  directoryDownloadStarts = 0;
  // Its port refuses from now on.
  server.reset();

  TFormMain& again = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return StartEnded(again) && WorkersEnded(); }));
  ExpectTwoButtons(again);
  EXPECT_EQ(ReadFileBytes(folder / "b1.db"), catalogues[0]);
  EXPECT_EQ(ReadFileBytes(folder / "b2.db"), catalogues[1]);
  EXPECT_EQ(ReadFileBytes(cache / "b1.jpg"), pictures[0]);
  EXPECT_EQ(ReadFileBytes(cache / "b2.jpg"), pictures[1]);

  // The old catalogue is what the block opens.
  ClickBlock(again, 0);
  EXPECT_EQ(LastOpenedBlock, again.FBlockButtons[0]);
  EXPECT_EQ(again.FCatalogFile, folder / "b1.db");
}

TEST_F(BlockBarChainTest, DamagedCataloguesOnALaterStartLeaveTheEarlierOnesInUse) {
  DrawSource(kTwoBlocks);
  Publish();
  PointSettingsAt(server->Url("ddf.txt"));
  const TFormMain& first = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return StartEnded(first); }));
  const std::string catalogues[] = {ReadFileBytes(folder / "b1.db"),
                                    ReadFileBytes(folder / "b2.db")};
  CloseWindows();
  directoryDownloadStarts = 0;

  // b1: the packed stream cut in half. b2: its header kept, the stream
  // replaced by bytes no decoder accepts.
  const fs::path b1 = server->Root() / "blocks/b1.db";
  const fs::path b2 = server->Root() / "blocks/b2.db";
  const std::string packed1 = ReadFileBytes(b1);
  WriteFileBytes(b1, packed1.substr(0, packed1.size() / 2));
  std::string packed2 = ReadFileBytes(b2);
  ASSERT_GT(packed2.size(), 9u);
  std::fill(packed2.begin() + 9, packed2.end(), '\xff');
  WriteFileBytes(b2, packed2);

  TFormMain& again = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return StartEnded(again) && WorkersEnded(); }));
  EXPECT_TRUE(RequestedPaths().contains("/blocks/b1.db"));
  EXPECT_TRUE(RequestedPaths().contains("/blocks/b2.db"));
  EXPECT_EQ(ReadFileBytes(folder / "b1.db"), catalogues[0]);
  EXPECT_EQ(ReadFileBytes(folder / "b2.db"), catalogues[1]);
  ClickBlock(again, 1);
  EXPECT_EQ(LastOpenedBlock, again.FBlockButtons[1]);
}

TEST_F(BlockBarChainTest, NoBlockCountGivesNoButtonsButTheUpdateStillStarts) {
  const std::string block = "[bk1]\ntxt=A\ndb=a.db\ndurl=" + server->Url("blocks/a.db") +
                            "\nmurl=" + server->Url("blocks/a.jpg") + "\nimg=a.jpg\n";
  server->AddFile("blocks/a.db", "never asked for");
  server->AddFile("blocks/a.jpg", "never asked for");
  const struct {
    const char* name;
    std::string directory;
  } cases[] = {
      {"num 0", "[BLOCK]\nnum=0\n" + block},
      {"negative num", "[BLOCK]\nnum=-3\n" + block},
      {"no BLOCK section", block},
  };
  PointSettingsAt(server->Url("ddf.txt"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(scratch / "ddf.ini", c.directory);
    ASSERT_TRUE(PackFile(scratch / "ddf.ini", (server->Root() / "ddf.txt").string()));
    directoryDownloadStarts = 0;
    ForgetUpdateStarts();

    TFormMain& window = StartWindow();
    ASSERT_TRUE(RunLoopUntil([&] { return DirectoryDownloadEnded(); }));
    EXPECT_TRUE(window.FBlockButtons.empty());
    EXPECT_TRUE(window.FBlockData.empty());
    EXPECT_EQ(window.RunningCatalogueDownloads(), 0);
    EXPECT_EQ(ReadFileBytes(folder / "df.rar"), c.directory);
    EXPECT_EQ(UpdateStarts(), std::vector<std::string>{folder / "df.rar"});
    CloseWindows();
  }
  EXPECT_EQ(RequestedPaths(), std::set<std::string>{"/ddf.txt"});
}

}  // namespace
