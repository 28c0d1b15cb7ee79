#pragma once

// Windows started the way the program starts them, against a site published
// by the real publishing tool and served on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "scene/TvxButtonStrip.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxText.h"
#include "support/ChildProcess.h"
#include "support/ContentServer.h"
#include "sync/GetBlocksThread.h"
#include "sync/PackedFile.h"
#include "sync/ScheduleThread.h"
#include "ui/QtMainThreadDispatcher.h"
#include "ui/TImageDBPreview.h"

namespace tessivar {

namespace uitest {

namespace fs = std::filesystem;
using testsupport::ContentServer;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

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
inline bool LooksLike(const QColor& seen, const QColor& wanted) {
  return std::abs(seen.red() - wanted.red()) < 40 && std::abs(seen.green() - wanted.green()) < 40 &&
         std::abs(seen.blue() - wanted.blue()) < 40;
}

// The cells on screen, each with a picture.
inline bool EveryShownCellHasAPicture(const TImageDBPreview& grid) {
  int shown = 0;
  for (const TPreviewCell& cell : grid.Cells()) {
    if (!cell.button->Visible()) continue;
    if (cell.button->Bitmap().isNull()) return false;
    ++shown;
  }
  return shown > 0;
}

// The grid cell whose caption is `category`.
inline TvxBitmapButton* Cell(TFormMain& window, const QString& category) {
  for (const TPreviewCell& cell : Probe(window).Grid()->Cells())
    if (cell.button->Visible() && cell.button->Text() == category) return cell.button;
  return nullptr;
}

// Chooses the grid cell of `category` and waits until the strip holds
// `pictures` pictures and the scheduler is idle; false when the cell is
// missing or the bound passed first.
inline bool ChooseCategoryAndWait(TFormMain& window, const QString& category, int pictures) {
  TvxBitmapButton* cell = Cell(window, category);
  if (cell == nullptr) return false;
  Probe(window).Grid()->CellClick(cell);
  const TvxHorzImageListBox& strip = *Probe(window).Viewer().Controls().HorzImageListBox1;
  return RunLoopUntil(
      [&] { return strip.Count() == pictures && Probe(window).Scheduler()->Idle(); });
}

// One column of a category's rows in the catalogue at `path`, by ID; "<null>"
// for a row without a value.
inline std::vector<std::string> CatalogueColumn(const std::string& path, const std::string& column,
                                                const std::string& t2) {
  sqlite3* db = nullptr;
  std::vector<std::string> values;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return values;
  sqlite3_stmt* select = nullptr;
  const std::string sql = "select " + column + " from pic_new where T2 = ? order by ID";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr);
  sqlite3_bind_text(select, 1, t2.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(select) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    values.emplace_back(text != nullptr ? text : "<null>");
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return values;
}

// The file names of the strip's pictures, in its order.
inline std::vector<std::string> StripFileNames(const TvxHorzImageListBox& strip) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(strip.Count()));
  for (int item = 0; item < strip.Count(); ++item)
    names.push_back(QFileInfo(strip.ItemFileName(item)).fileName().toStdString());
  return names;
}

// Windows started the way the program starts them, with the directory
// download as the real worker, against a content server serving a site
// folder. The application and cache folders are temporary.
class SiteChainTest : public MainFormTest {
 protected:
  SiteChainTest() { CacheFolder = cache.Slashed(); }

  ~SiteChainTest() override {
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
      if (Probe(*window).BlockBar().RunningCatalogueDownloads() != 0) return false;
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
  // `more` are further options of the publishing tool.
  void Publish(const std::vector<std::string>& more = {}) const {
    PublishAt(server->Url(""), more);
  }

  // The site in the server's folder, for another server serving that folder
  // at `baseUrl`.
  void PublishAt(const std::string& baseUrl, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> arguments{"--source",   source.Path().string(),
                                       "--out",      server->Root().string(),
                                       "--base-url", baseUrl,
                                       "--codepage", platform::CodePage::Ansi().Name(),
                                       "--bar-top",  "5"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const testsupport::ChildProcess::Ended published =
        testsupport::RunProgram(TESSIVAR_PUBLISH, {.arguments = arguments});
    ASSERT_EQ(published.exitCode, 0) << published.errors;
  }

  // `more` are further sections of the settings file.
  void PointSettingsAt(const std::string& directoryUrl, const std::string& more = "") {
    WriteSettings("[DDF]\nurl=" + directoryUrl + "\n[WIN]\nwidth=1188\nheight=658\nstate=0\n" +
                  more);
  }

  // A new window wired like the program's entry; its start-up runs at its
  // first idle. The directory-file worker starts the update worker through
  // `startUpdate` (window, directory file); without one, the starts are only
  // recorded.
  using UpdateStarter = std::function<void(TFormMain&, const std::string&)>;
  TFormMain& StartWindow(UpdateStarter startUpdate = {}) {
    if (!startUpdate) {
      startUpdate = [this](TFormMain&, const std::string& directoryFile) {
        const std::lock_guard lock(updateStartsMutex);
        updateStarts.push_back(directoryFile);
      };
    }
    windows.push_back(MakeWindow());
    TFormMain& window = *windows.back();
    window.workers.startDirectoryDownload = [this, &window, startUpdate](const std::string& file,
                                                                         const std::string& url) {
      ++directoryDownloadStarts;
      ++*runningDirectoryDownloads;
      GetBlocksThread::Launch(
          window.ContentPort(), file, url,
          [&window, startUpdate](const std::string& directoryFile) {
            startUpdate(window, directoryFile);
          },
          {}, [running = runningDirectoryDownloads] { --*running; });
    };
    window.workers.startScheduler = [&window] { return new ScheduleThread(window.ContentPort()); };
    if (beforeStartup) beforeStartup(window);
    window.show();
    EXPECT_TRUE(RunIdles());
    return window;
  }

  // The two-block site published and served, and a window started on it;
  // nullptr when its start did not end (every block ready) in time.
  TFormMain* StartOnTwoBlockSite() {
    DrawSource(kTwoBlocks);
    Publish();
    PointSettingsAt(server->Url("ddf.txt"));
    TFormMain& window = StartWindow();
    return RunLoopUntil([&] { return StartEnded(window); }) ? &window : nullptr;
  }

  bool DirectoryDownloadEnded() const {
    return directoryDownloadStarts == 1 && *runningDirectoryDownloads == 0;
  }

  // The whole start: the bar with its pictures and every block ready.
  bool StartEnded(TFormMain& window) const {
    return DirectoryDownloadEnded() && Probe(window).BlockBar().AllBlocksReady();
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

  void ExpectTwoButtons(TFormMain& window) const {
    ASSERT_EQ(Probe(window).BlockBar().BlockButtons().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const TvxBitmapButton* button = Probe(window).BlockBar().BlockButtons()[i];
      const ExpectedButton& expected = kTwoButtons[i];
      EXPECT_EQ(button->parentItem(), Probe(window).BlockBar().BlockStrip()->Content());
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
    Probe(window).ClickCentre(*Probe(window).BlockBar().BlockButtons().at(index));
  }

  // The paths asked of the server so far that start with `prefix`.
  std::set<std::string> RequestedPaths(const std::string& prefix = "/") const {
    std::set<std::string> paths;
    for (const std::string& path : server->RequestedPaths())
      if (path.starts_with(prefix)) paths.insert(path);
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
  // Runs on each new window before its start-up, when set.
  std::function<void(TFormMain&)> beforeStartup;
};

}  // namespace uitest

}  // namespace tessivar
