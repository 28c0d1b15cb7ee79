// The window's start against a site of 1,000 blocks of 20 categories served
// on 127.0.0.1: from the start-up (the directory download starting) to the
// bar built and to every block ready, and, once every block is ready, the
// threads the process runs and its resident memory. Every block ready is set
// against the curl command-line tool fetching the same 1,000 catalogues as
// many at a time as the window does. The server runs in a child process, so
// the threads and memory counted are the window's alone.
//
//   LargeSiteBench [RUNS]     (default 3 runs, each into fresh folders)
//
// The site is made here: one SQLite catalogue per block, packed, and one
// small preview picture linked under every category's and every button's
// name.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFailure.h"
#include "BenchSupport.h"
#include "DirectoryStart.h"
#include "FigureReport.h"
#include "app/Environment.h"
#include "platform/CodePage.h"
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/GetDBThread.h"
#include "sync/PackedFile.h"
#include "ui/UnitMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Millis;

constexpr int kBlocks = 1000;
constexpr int kCategories = 20;
constexpr int kPicturesPerCategory = 20;
constexpr auto kBound = std::chrono::seconds(180);

// The content server in a child process forked before the process has any
// thread of its own. It serves `root` until the parent lets go of it.
class ForkedServer {
 public:
  explicit ForkedServer(const fs::path& root) {
    int portPipe[2];
    int stopPipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0)
      throw std::runtime_error("cannot make the server's pipes");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start the server");
    if (pid_ == 0) {
      ::close(portPipe[0]);
      ::close(stopPipe[1]);
      ServeUntilReleased(root, portPipe[1], stopPipe[0]);
    }
    ::close(portPipe[1]);
    ::close(stopPipe[0]);
    stop_ = stopPipe[1];
    if (::read(portPipe[0], &port_, sizeof port_) != static_cast<ssize_t>(sizeof port_))
      throw std::runtime_error("the server did not start");
    ::close(portPipe[0]);
  }
  ~ForkedServer() {
    ::close(stop_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ForkedServer(const ForkedServer&) = delete;
  ForkedServer& operator=(const ForkedServer&) = delete;

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }

 private:
  // Never returns into the parent's code: a failure ends the child, whose
  // silence on the port pipe tells the parent.
  [[noreturn]] static void ServeUntilReleased(const fs::path& root, int portOut, int stopIn) {
    try {
      const testsupport::ContentServer server(root);
      const int port = server.Port();
      const bool told = ::write(portOut, &port, sizeof port) == static_cast<ssize_t>(sizeof port);
      ::close(portOut);
      char ignored = 0;
      // Ends once the parent closes its end of the pipe, or dies.
      while (told && ::read(stopIn, &ignored, 1) > 0) {
      }
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }

  pid_t pid_ = -1;
  int stop_ = -1;
  int port_ = 0;
};

std::string BlockStem(int block) {
  return "b" + std::to_string(block);
}

// The one preview picture every category and button links to.
void DrawPreview(const fs::path& file) {
  QImage picture(100, 75, QImage::Format_RGB32);
  picture.fill(QColor::fromHsv(200, 160, 220));
  if (!picture.save(QString::fromStdString(file.string()), "jpg", 85))
    throw std::runtime_error("cannot draw " + file.string());
}

// Block `block`'s catalogue, unpacked: each category's first row is its grid
// row with the preview; every row names a picture that is never fetched here.
void WriteBlockCatalogue(const fs::path& file, int block, const ForkedServer& server) {
  const fixture::Database db = fixture::OpenDatabase(file.string());
  sqlite3_exec(db.get(), "pragma journal_mode=off; pragma synchronous=off", nullptr, nullptr,
               nullptr);
  sqlite3_exec(db.get(), std::string(fixture::kCatalogueSchema).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db.get(), "begin", nullptr, nullptr, nullptr);
  const fixture::Statement insert =
      fixture::Prepare(db.get(),
                       "insert into pic_new (ID, T1, T2, durl, URLT, KT) values (?1, ?2, "
                       "?3, ?4, ?5, ?6)");
  const std::string stem = BlockStem(block);
  int id = 1;
  for (int category = 1; category <= kCategories; ++category) {
    const std::string name = "Category " + std::to_string(category);
    const std::string preview =
        server.Url("previews/" + stem + "c" + std::to_string(category) + ".jpg");
    for (int picture = 1; picture <= kPicturesPerCategory; ++picture, ++id) {
      const std::string url = server.Url("pictures/" + stem + "/" + std::to_string(id) + ".jpg");
      const std::string caption = name + " picture " + std::to_string(picture);
      sqlite3_stmt* row = insert.get();
      sqlite3_reset(row);
      sqlite3_bind_int(row, 1, id);
      sqlite3_bind_text(row, 2, ("Block " + std::to_string(block)).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(row, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      if (picture == 1)
        sqlite3_bind_text(row, 4, preview.c_str(), -1, SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(row, 4);
      sqlite3_bind_text(row, 5, url.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(row, 6, caption.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(row) != SQLITE_DONE)
        throw std::runtime_error("cannot write " + file.string());
    }
  }
  if (sqlite3_exec(db.get(), "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot write " + file.string());
}

std::string DirectoryText(const ForkedServer& server) {
  std::string text = "[BLOCK]\r\nnum=" + std::to_string(kBlocks) +
                     "\r\nw=100\r\nh=30\r\nsize=80\r\nspace=80\r\nleft=80\r\ntop=80\r\n";
  for (int block = 1; block <= kBlocks; ++block) {
    const std::string stem = BlockStem(block);
    text += "[bk" + std::to_string(block) + "]\r\ntxt=Block " + std::to_string(block) +
            "\r\ntype=0\r\ndb=" + stem +
            ".db\r\nsize=100\r\ndurl=" + server.Url("blocks/" + stem + ".db") +
            "\r\nmurl=" + server.Url("blocks/" + stem + ".jpg") + "\r\nimg=" + stem + ".jpg\r\n";
  }
  return text + "[DDF]\r\nurl=" + server.Url("ddf.txt") + "\r\n";
}

void Pack(const fs::path& plain, const fs::path& packed) {
  if (!PackFile(plain.string(), packed.string()))
    throw std::runtime_error("cannot pack " + packed.string());
}

// The site in `site`: the packed directory file, every block's packed
// catalogue and button picture, and every category's preview.
void MakeSite(const fs::path& site, const fs::path& scratch, const ForkedServer& server) {
  fs::create_directories(site / "blocks");
  fs::create_directories(site / "previews");
  fs::create_directories(scratch);
  const fs::path preview = scratch / "preview.jpg";
  DrawPreview(preview);
  for (int block = 1; block <= kBlocks; ++block) {
    const std::string stem = BlockStem(block);
    const fs::path plain = scratch / (stem + ".db");
    WriteBlockCatalogue(plain, block, server);
    Pack(plain, site / "blocks" / (stem + ".db"));
    fs::remove(plain);
    fs::create_hard_link(preview, site / "blocks" / (stem + ".jpg"));
    for (int category = 1; category <= kCategories; ++category)
      fs::create_hard_link(preview,
                           site / "previews" / (stem + "c" + std::to_string(category) + ".jpg"));
  }
  const fs::path directory = scratch / "ddf.ini";
  testsupport::WriteFileBytes(directory, DirectoryText(server));
  Pack(directory, site / "ddf.txt");
}

// The 1,000 catalogues, as many at a time as the window fetches them.
Millis CurlCatalogues(const ForkedServer& server, const fs::path& config) {
  std::string text;
  for (int block = 1; block <= kBlocks; ++block)
    text += "url = \"" + server.Url("blocks/" + BlockStem(block) + ".db") +
            "\"\noutput = \"/dev/null\"\n";
  testsupport::WriteFileBytes(config, text);
  return bench::TimeCurl({"--parallel", "--parallel-max", std::to_string(kCatalogueDownloadsAtOnce),
                          "--config", config.string()});
}

int ThreadCount() {
  const fs::directory_iterator tasks("/proc/self/task");
  return static_cast<int>(std::distance(fs::begin(tasks), fs::end(tasks)));
}

struct StartFigures {
  Millis barBuilt;
  Millis allReady;
  int threads = 0;
  double residentMib = 0;
};

bool AllReady(TFormMain& window) {
  return Probe(window).BlockBar().BlockRecords().size() == kBlocks &&
         Probe(window).BlockBar().AllBlocksReady();
}

StartFigures TimeOneStart(const ForkedServer& server) {
  const testsupport::TempFolder app;
  const testsupport::TempFolder cache;
  AppFolder = app.Slashed();
  CacheFolder = cache.Slashed();
  bench::WriteStartSettings(app.Path(), server.Url("ddf.txt"));

  auto window = std::make_unique<TFormMain>();
  const bench::TimedDirectoryDownload directory(*window);
  std::optional<Clock::time_point> built;
  window->show();
  const bool ready = bench::RunLoopUntil(
      [&] {
        if (!built && !Probe(*window).BlockBar().BlockButtons().empty()) built = Clock::now();
        return AllReady(*window);
      },
      kBound);
  const Clock::time_point readyAt = Clock::now();
  const int threads = ThreadCount();
  const long residentKib = bench::StatusKib("VmRSS");
  const std::optional<Clock::time_point>& started = directory.Started();
  if (!ready || !started || !built) throw std::runtime_error("the start did not end in time");
  // Every button picture loaded: the directory worker has ended.
  if (!bench::RunLoopUntil([&] { return !directory.Running(); }, kBound))
    throw std::runtime_error("the button pictures did not arrive in time");
  return {*built - *started, readyAt - *started, threads, static_cast<double>(residentKib) / 1024};
}

template <typename T, typename Key>
double MedianOf(const std::vector<T>& values, Key key) {
  std::vector<double> keys;
  keys.reserve(values.size());
  for (const T& value : values) keys.push_back(key(value));
  return bench::Median(keys, [](double value) { return value; });
}

}  // namespace

int main(int argc, char** argv) try {
  const int runs = bench::CountArgument(argc, argv, 3);
  const testsupport::TempFolder work;
  const fs::path site = work.Path() / "site";
  fs::create_directories(site);
  // Before the application, which may start threads of its own.
  const ForkedServer server(site);
  const bench::WindowBenchApplication application(argc, argv);
  const Clock::time_point making = Clock::now();
  MakeSite(site, work.Path() / "scratch", server);
  std::printf("%d blocks of %d categories made in %.1f s\n", kBlocks, kCategories,
              std::chrono::duration<double>(Clock::now() - making).count());

  std::vector<Millis> curl;
  std::vector<StartFigures> starts;
  for (int run = 0; run < runs; ++run) {
    curl.push_back(CurlCatalogues(server, work / "curl.cfg"));
    starts.push_back(TimeOneStart(server));
  }

  const double curlMs = MedianOf(curl, [](Millis time) { return time.count(); });
  const double builtMs = MedianOf(starts, [](const StartFigures& s) { return s.barBuilt.count(); });
  const double readyMs = MedianOf(starts, [](const StartFigures& s) { return s.allReady.count(); });
  const double threads = MedianOf(starts, [](const StartFigures& s) { return s.threads; });
  const double residentMib = MedianOf(starts, [](const StartFigures& s) { return s.residentMib; });
  std::printf("%d runs (medians)\n", runs);
  std::printf("  curl, the catalogues %d at a time:  %8.1f ms\n", kCatalogueDownloadsAtOnce,
              curlMs);
  std::printf("  start-up to the bar built:          %8.1f ms\n", builtMs);
  std::printf("  start-up to every block ready:      %8.1f ms (%.2f x curl)\n", readyMs,
              readyMs / curlMs);
  std::printf("  threads, every block ready:         %8.0f\n", threads);
  std::printf("  resident memory, every block ready: %8.1f MiB\n", residentMib);

  bench::ReportFigure(
      {.name = "large site threads", .value = threads, .unit = "threads", .goal = "<=24"});
  bench::ReportFigure(
      {.name = "large site bar built", .value = builtMs, .unit = "ms", .goal = "<=100"});
  bench::ReportFigure({.name = "large site every block ready",
                       .value = readyMs,
                       .unit = "ms",
                       .anchor = curlMs,
                       .goal = "ratio<=1.0"});
  bench::ReportFigure(
      {.name = "large site memory", .value = residentMib, .unit = "MiB", .goal = "<=120"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
