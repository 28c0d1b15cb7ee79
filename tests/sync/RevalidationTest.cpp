/*
 * Checks that files kept from one start of the program are confirmed with the server at the next
 * start instead of being downloaded again, and are fetched whole when the copy on disk is
 * unusable. The fixture publishes files on a local content server and runs the blocks worker or
 * the catalogue worker to its end, as often as a test needs starts. Tests then compare the steps
 * recorded by the window, the conditional flag of each request, the body bytes sent and the files
 * left on disk. Content must be published before a worker starts, since the expected block steps
 * use the directory text published last. The closing tests use the HTTP client and the validators
 * file directly, without workers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "sync/GetBlocksThread.h"
#include "sync/GetDBThread.h"
#include "sync/HttpClient.h"
#include "sync/RecordingWindow.h"
#include "sync/Validators.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using synctest::Packed;
using synctest::RecordingWindow;
using synctest::WindowCall;
using testsupport::ContentServer;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// A PNG's signature and end chunk around `length` bytes of its own.
std::string PngBytes(char seed, int length = 3000) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // The cast keeps the low byte, so different seeds give different bytes at the same position:
  // seed '1' (49) starts with 49 * 31 = 1519, which is 239 modulo 256, and seed '2' starts with
  // 1550, which is 14.
  for (int i = 0; i < length; ++i) bytes += static_cast<char>(seed * 31 + i * 7);
  // The length of 12 must be given, because the literal begins with zero bytes and would otherwise
  // be taken as an empty string. With the 8 signature bytes, a default picture is 3020 bytes long.
  return bytes + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
}

// A real catalogue with one picture row, as the bytes the server packs.
std::string CatalogueBytes(const fs::path& scratch, const std::string& caption) {
  const std::string file = scratch / ("catalogue-" + caption);
  synctest::WritePictureCatalogue(file, {{1, caption, "t2", "u", "kt", std::nullopt}});
  return ReadFileBytes(file);
}

// A database file that opens, holding no picture table.
std::string CatalogueWithoutPictures() {
  TempFolder folder;
  const std::string file = folder / "other.db";
  fixture::RunSql(file, "create table other (ID integer);");
  return ReadFileBytes(file);
}

// The same site fetched at two starts of the program: each start is a fresh
// window and fresh workers over the files the earlier start left.
class RevalidationTest : public ::testing::Test {
 protected:
  RevalidationTest() {
    fs::create_directories(folder.Path() / "app");
    fs::create_directories(folder.Path() / "cache");
    fs::create_directories(folder.Path() / "scratch");
    // This variable lives outside the fixture, so the assignment outlasts the test unless it is
    // put back.
    CacheFolder = folder / "cache/";
  }

  std::string DirectoryFile() const { return folder / "app/df.rar"; }
  std::string Catalogue() const { return folder / "app/b1.db"; }
  std::string Cached(const std::string& img) const { return folder / ("cache/" + img); }

  void PublishBlocks(char imageSeed) {
    // The `murl` entry is where the image is fetched and `img` is its name in the cache, so
    // img/1.png on the server becomes cache/img1.png. Block number 1 here is block index 0 in the
    // recorded steps. The plain text stays in `directory` because the worker installs the file
    // unpacked.
    directory =
        "[BLOCK]\nnum=1\n[bk1]\ntxt=Block 1\nmurl=" + server->Url("img/1.png") + "\nimg=img1.png\n";
    server->AddFile("ddf.txt", Packed(directory));
    server->AddFile("img/1.png", PngBytes(imageSeed));
  }

  // One start's blocks worker; the steps it asked of its window.
  std::vector<WindowCall> StartBlocksWorker() {
    RecordingWindow window;
    GetBlocksThread::Launch(window, DirectoryFile(), server->Url("ddf.txt"), window.UpdateStarter(),
                            {}, window.FinishHook());
    // The wait has to end before `window` goes out of scope, since the worker holds a reference to
    // it and both hooks capture it. EXPECT is used because ASSERT cannot return from a function
    // that has a result.
    EXPECT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));
    // The sources are copied to the fixture because the window is gone once this function returns,
    // and the result carries only the steps.
    blocksWorkerSources = window.DirectorySources();
    return window.Calls();
  }

  std::vector<WindowCall> StartCatalogueWorker() {
    RecordingWindow window;
    GetDBThread::Launch(window, 0, server->Url("db/b1.pak"), Catalogue(), {}, window.FinishHook());
    EXPECT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));
    return window.Calls();
  }

  std::vector<WindowCall> BlockSteps(const std::string& image) const {
    // The comparison covers order as well as content. Each recorded step holds the file's bytes as
    // they were at that moment, so the directory file must already be installed and unpacked when
    // the update starts. The row ID and caption keep their defaults of -1 and "".
    return {{"StartUpdate", -1, DirectoryFile(), true, directory},
            {"BuildBlockBar", -1, DirectoryFile(), true, directory},
            {"LoadBlockImage", 0, Cached("img1.png"), true, image}};
  }

  // Being the first member, it is constructed before the constructor body changes CacheFolder and
  // destroyed after all the other members.
  const apptest::SavedEnvironment savedEnvironment;
  TempFolder folder;
  std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>(folder.Path() / "site");
  testsupport::QueueDispatcher dispatcher;
  std::string directory;
  // Where the last blocks worker's directory file came from.
  std::vector<MainWindowPort::DirectoryFileSource> blocksWorkerSources;
};

TEST_F(RevalidationTest, UnchangedBlocksAreKeptAndUsedAsAfterADownload) {
  PublishBlocks('1');
  const std::vector<WindowCall> first = StartBlocksWorker();
  EXPECT_EQ(first, BlockSteps(PngBytes('1')));
  // These totals separate the two starts: requests from index `firstRequests` on belong to the
  // second, and body bytes beyond `firstBytes` would mean that something was sent again.
  const std::uint64_t firstBytes = server->BodyBytesSent();
  const std::size_t firstRequests = server->Requests().size();

  const std::vector<WindowCall> second = StartBlocksWorker();

  // The update starts, the bar is built and the image loaded just as before;
  // a file the server confirmed is no offline content.
  EXPECT_EQ(second, first);
  EXPECT_EQ(blocksWorkerSources, std::vector<MainWindowPort::DirectoryFileSource>{
                                     MainWindowPort::DirectoryFileSource::Server});
  EXPECT_EQ(server->ConditionalRequestsSince(firstRequests),
            (std::vector<std::pair<std::string, bool>>{{"/ddf.txt", true}, {"/img/1.png", true}}));
  EXPECT_EQ(server->BodyBytesSent(), firstBytes);
  EXPECT_EQ(ReadFileBytes(DirectoryFile()), directory);
  // The exact listing also shows that no temporary file stays behind in either folder.
  EXPECT_EQ(testsupport::FolderEntries(folder.Path() / "app"),
            (std::set<std::string>{"df.rar", "df.rar:validators"}));
  EXPECT_EQ(testsupport::FolderEntries(folder.Path() / "cache"),
            (std::set<std::string>{"img1.png", "img1.png:validators"}));
}

TEST_F(RevalidationTest, AChangedFileIsFetchedAndItsNewValidatorsKept) {
  PublishBlocks('1');
  StartBlocksWorker();
  const Validators before = ReadValidators(Cached("img1.png"));
  // Without a tag from the first start, the inequality at the end would hold for any new tag and
  // prove nothing.
  ASSERT_FALSE(before.etag.empty());
  // Only the image is published anew, so the expected directory steps stay as they were. Its bytes
  // and its length both differ from the first version.
  server->AddFile("img/1.png", PngBytes('2', 3100));

  EXPECT_EQ(StartBlocksWorker(), BlockSteps(PngBytes('2', 3100)));

  const Validators after = ReadValidators(Cached("img1.png"));
  EXPECT_FALSE(after.etag.empty());
  EXPECT_NE(after.etag, before.etag);
}

TEST_F(RevalidationTest, AServerIgnoringValidatorsStillServesEveryStart) {
  server->IgnoreValidators(true);
  PublishBlocks('1');
  StartBlocksWorker();
  const std::uint64_t firstBytes = server->BodyBytesSent();

  EXPECT_EQ(StartBlocksWorker(), BlockSteps(PngBytes('1')));

  // Both files are sent in full at each start, so the total after two starts is exactly double the
  // total after one.
  EXPECT_EQ(server->BodyBytesSent(), 2 * firstBytes);
  // A copy installed without validators keeps none.
  EXPECT_FALSE(fs::exists(ValidatorsFileOf(DirectoryFile())));
  EXPECT_FALSE(fs::exists(ValidatorsFileOf(Cached("img1.png"))));
}

// Validators kept beside a copy that is gone or damaged are never sent: the
// copy is fetched whole and replaced.
TEST_F(RevalidationTest, ADamagedCopyIsFetchedWhole) {
  PublishBlocks('1');
  StartBlocksWorker();
  // Only the copies are overwritten here; the validators files beside them remain from the first
  // start, so a conditional request would still be possible.
  WriteFileBytes(DirectoryFile(), "");
  // A picture cut short keeps its validators file but is no whole picture.
  WriteFileBytes(Cached("img1.png"), PngBytes('1').substr(0, 1000));
  const std::size_t firstRequests = server->Requests().size();

  EXPECT_EQ(StartBlocksWorker(), BlockSteps(PngBytes('1')));
  EXPECT_EQ(
      server->ConditionalRequestsSince(firstRequests),
      (std::vector<std::pair<std::string, bool>>{{"/ddf.txt", false}, {"/img/1.png", false}}));
}

TEST_F(RevalidationTest, AnUnchangedCatalogueIsKeptAndMakesTheBlockReady) {
  const std::string catalogue = CatalogueBytes(folder.Path() / "scratch", "one");
  server->AddFile("db/b1.pak", Packed(catalogue));
  // One expected list serves both starts: the arrival is reported with the unpacked catalogue
  // whether the file was downloaded or merely confirmed.
  const std::vector<WindowCall> ready{{"CatalogueArrived", 0, Catalogue(), true, catalogue}};
  EXPECT_EQ(StartCatalogueWorker(), ready);
  const std::size_t firstRequests = server->Requests().size();

  EXPECT_EQ(StartCatalogueWorker(), ready);

  EXPECT_EQ(server->ConditionalRequestsSince(firstRequests),
            (std::vector<std::pair<std::string, bool>>{{"/db/b1.pak", true}}));
  // The validators describe the packed download and sit beside the unpacked catalogue.
  EXPECT_EQ(testsupport::FolderEntries(folder.Path() / "app"),
            (std::set<std::string>{"b1.db", "b1.db:validators"}));
}

TEST_F(RevalidationTest, ACatalogueThatDoesNotOpenIsFetchedWhole) {
  const std::string catalogue = CatalogueBytes(folder.Path() / "scratch", "one");
  server->AddFile("db/b1.pak", Packed(catalogue));
  // This start leaves a good catalogue with its validators. Every round below damages only the
  // catalogue, and the download in that round restores it for the next.
  StartCatalogueWorker();
  const struct {
    const char* name;
    std::string bytes;
  } damages[] = {
      {"cut short", catalogue.substr(0, 100)},
      {"not a database", std::string(catalogue.size(), 'x')},
      // What a power cut soon after an unflushed swap leaves.
      {"empty", ""},
      {"zeros", std::string(catalogue.size(), '\0')},
      {"no picture table", CatalogueWithoutPictures()},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    WriteFileBytes(Catalogue(), damage.bytes);
    const std::size_t before = server->Requests().size();

    EXPECT_EQ(StartCatalogueWorker(),
              (std::vector<WindowCall>{{"CatalogueArrived", 0, Catalogue(), true, catalogue}}));
    EXPECT_EQ(server->ConditionalRequestsSince(before),
              (std::vector<std::pair<std::string, bool>>{{"/db/b1.pak", false}}));
  }
}

TEST(HttpClientRevalidation, NotModifiedWritesNothingAndPlainDownloadsStayUnconditional) {
  TempFolder folder;
  ContentServer server(folder.Path() / "site");
  server.AddFile("a.bin", "the body");
  const std::string target = folder / "a.bin";
  HttpClient http;

  // With empty validators there is no condition to send, so the first call downloads the file and
  // returns the validators for the calls below.
  const RevalidatedDownload fresh = http.DownloadIfChanged(server.Url("a.bin"), target, {});
  ASSERT_EQ(fresh.result, Revalidation::Downloaded);
  EXPECT_EQ(ReadFileBytes(target), "the body");
  EXPECT_FALSE(fresh.validators.etag.empty());
  EXPECT_FALSE(fresh.validators.lastModified.empty());

  // A second target is needed to see that a 304 writes nothing, because the first one already
  // holds the body.
  const std::string again = folder / "again.bin";
  const RevalidatedDownload unchanged =
      http.DownloadIfChanged(server.Url("a.bin"), again, fresh.validators);
  EXPECT_EQ(unchanged.result, Revalidation::NotModified);
  EXPECT_FALSE(fs::exists(again));
  // Only the date: the server answers 304 just the same.
  EXPECT_EQ(http.DownloadIfChanged(server.Url("a.bin"), again, {"", fresh.validators.lastModified})
                .result,
            Revalidation::NotModified);

  // The reused connection handle sends no condition for a plain download.
  EXPECT_TRUE(http.Download(server.Url("a.bin"), again));
  // The file did not exist before this download, so its content shows a full answer. A date
  // condition left over from the call before would have brought a 304, as it did there.
  EXPECT_EQ(ReadFileBytes(again), "the body");
  EXPECT_TRUE(server.Requests().back().ifNoneMatch.empty());

  // A server error must be reported as a failure, even though the request carried validators that
  // still match.
  server.FailWith("a.bin", 503);
  EXPECT_EQ(http.DownloadIfChanged(server.Url("a.bin"), again, fresh.validators).result,
            Revalidation::Failed);
}

TEST(ValidatorsFile, KeepsWhatTheServerGaveAndRefusesWhatCouldNotGoIntoAHeader) {
  TempFolder folder;
  const std::string file = folder / "copy";
  const Validators given{"\"5-1a2b\"", "Mon, 14 Dec 2026 09:00:00 GMT"};
  ASSERT_TRUE(KeepValidators(file, given));
  EXPECT_EQ(ReadValidators(file), given);
  ASSERT_TRUE(KeepValidators(file, {"", "Mon, 14 Dec 2026 09:00:00 GMT"}));
  EXPECT_EQ(ReadValidators(file).lastModified, "Mon, 14 Dec 2026 09:00:00 GMT");

  // Each of these texts must read as no validators at all, rather than yielding whichever part
  // looks usable. HTTP ends a header line at a line break, so a value containing one would start
  // another header in the request.
  const struct {
    const char* name;
    std::string text;
  } damaged[] = {
      {"one line", "\"tag\"\n"},
      {"no final line break", "\"tag\"\ndate"},
      {"three lines", "\"tag\"\ndate\nInjected: yes\n"},
      {"carriage return", "\"tag\"\r\nInjected: yes\n"},
      {"too long", std::string(5000, 'a') + "\n\n"},
      {"empty", ""},
      {"zeros", std::string(64, '\0')},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    // Writing the file directly goes round KeepValidators, so it is the reading side that has to
    // reject the text.
    WriteFileBytes(ValidatorsFileOf(file), d.text);
    EXPECT_TRUE(ReadValidators(file).Empty());
  }

  // The last round left a validators file on disk, so this shows that keeping empty validators
  // removes an existing file.
  ASSERT_TRUE(KeepValidators(file, {}));
  EXPECT_FALSE(fs::exists(ValidatorsFileOf(file)));
  // Blanks around a value are trimmed, but a line break inside it rejects the whole value instead
  // of cutting it there.
  EXPECT_EQ(UsableValidator(" \"tag\" "), "\"tag\"");
  EXPECT_EQ(UsableValidator("\"tag\"\r\nX: y"), "");
}

TEST(ValidatorsFile, ALinkPlantedAtItsTemporaryNameIsNeverWrittenThrough) {
  TempFolder folder;
  const std::string file = folder / "copy";
  WriteFileBytes(folder / "victim", "the victim's own file");
  // The link occupies the name with "~" added. Opening that name for writing would follow the link
  // and overwrite the other file.
  fs::create_symlink(folder / "victim", ValidatorsFileOf(file) + "~");
  const Validators given{"\"5-1a2b\"", ""};
  ASSERT_TRUE(KeepValidators(file, given));
  EXPECT_EQ(ReadValidators(file), given);
  EXPECT_EQ(ReadFileBytes(folder / "victim"), "the victim's own file");
  // The exists call follows links and the victim is still there, so a false result means that the
  // link itself is gone.
  EXPECT_FALSE(fs::exists(ValidatorsFileOf(file) + "~"));
}

}  // namespace

}  // namespace tessivar
