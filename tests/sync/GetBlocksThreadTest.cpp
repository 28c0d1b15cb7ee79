#include "sync/GetBlocksThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "catalogue/DirectoryFile.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "sync/RecordingWindow.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using synctest::DamagedPacked;
using synctest::Packed;
using synctest::RecordingWindow;
using synctest::WindowCall;
using Source = MainWindowPort::DirectoryFileSource;
using testsupport::ContentServer;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// murl is where the image is fetched from and img is its file name in the cache folder. Tests
// leave one of them empty to see what the worker does without it.
struct BlockImage {
  std::string murl;
  std::string img;
};

// A directory file with one bk section per block image.
std::string DirectoryText(const std::vector<BlockImage>& blocks) {
  // num carries the block count and the sections count from 1, so two blocks give num=2 with [bk1]
  // and [bk2]. The window's block index counts from 0, so bk1 is reported as index 0.
  std::string text = "[BLOCK]\nnum=" + std::to_string(blocks.size()) + "\n";
  for (std::size_t n = 1; n <= blocks.size(); ++n) {
    const BlockImage& block = blocks[n - 1];
    text += "[bk" + std::to_string(n) + "]\ntxt=Block " + std::to_string(n) +
            "\nmurl=" + block.murl + "\nimg=" + block.img + "\n";
  }
  return text;
}

// Image bytes that a text-mode copy or a truncation would change.
std::string ImageBytes(char seed) {
  // The start contains CR LF, a lone LF and the byte 0x1A, which text-mode reading or writing can
  // alter on Windows.
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // Steps of 7 wrapped to one byte pass through all 256 values before repeating. The seed shifts
  // the starting point: '1' is 49, and 49 * 31 = 1519 leaves 239, while '2' starts at 14, so two
  // images cannot be mistaken for each other.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(seed * 31 + i * 7);
  // Zeros at the end reveal code that handles the image as a C string. The explicit count is
  // needed because appending "\0" as a literal would add nothing.
  bytes += std::string(5, '\0');
  return bytes;
}

class GetBlocksThreadTest : public ::testing::Test {
 protected:
  GetBlocksThreadTest() {
    fs::create_directories(folder.Path() / "app");
    fs::create_directories(folder.Path() / "cache");
    CacheFolder = folder / "cache/";
  }

  std::string DirectoryFile() const { return folder / "app/df.rar"; }
  std::string Cached(const std::string& img) const { return folder / ("cache/" + img); }

  // Runs the worker with the test window and waits until it is gone.
  void RunWorker(const std::string& url) {
    GetBlocksThread::Launch(window, DirectoryFile(), url, window.UpdateStarter(), {},
                            window.FinishHook());
    ASSERT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));
  }

  // The last field is the file's content as found during the call, so a match also proves that the
  // file was in place by then. The -1 fills the index, as this step concerns no single block.
  WindowCall UpdateStarted(const std::string& content) const {
    return {"StartUpdate", -1, DirectoryFile(), true, content};
  }
  WindowCall BarBuilt(const std::string& content) const {
    return {"BuildBlockBar", -1, DirectoryFile(), true, content};
  }
  WindowCall ImageLoaded(int index, const std::string& img, const std::string& content) const {
    return {"LoadBlockImage", index, Cached(img), true, content};
  }

  const apptest::SavedEnvironment savedEnvironment;
  TempFolder folder;
  std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>(folder.Path() / "site");
  testsupport::QueueDispatcher dispatcher;
  RecordingWindow window;
};

TEST_F(GetBlocksThreadTest, ReplacesTheDirectoryFileBuildsTheBarThenLoadsEveryBlockImage) {
  WriteFileBytes(DirectoryFile(), DirectoryText({}));
  WriteFileBytes(Cached("img1.png"), "the image of an earlier run");
  const std::string directory = DirectoryText(
      {{server->Url("img/1.png"), "img1.png"}, {server->Url("img/2.png"), "img2.png"}});
  server->AddFile("ddf.txt", Packed(directory));
  server->AddFile("img/1.png", ImageBytes('1'));
  server->AddFile("img/2.png", ImageBytes('2'));

  RunWorker(server->Url("ddf.txt"));

  // The update worker and the window both find the fresh file already in place.
  EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{
                                UpdateStarted(directory),
                                BarBuilt(directory),
                                ImageLoaded(0, "img1.png", ImageBytes('1')),
                                ImageLoaded(1, "img2.png", ImageBytes('2')),
                            }));
  EXPECT_EQ(window.DirectorySources(), std::vector<Source>{Source::Server});
  EXPECT_EQ(server->RequestedPaths(),
            (std::vector<std::string>{"/ddf.txt", "/img/1.png", "/img/2.png"}));
  // No temporary file is left behind; each copy keeps the server's validators.
  EXPECT_EQ(FolderEntries(folder.Path() / "app"),
            (std::set<std::string>{"df.rar", "df.rar:validators"}));
  EXPECT_EQ(FolderEntries(folder.Path() / "cache"),
            (std::set<std::string>{"img1.png", "img1.png:validators", "img2.png",
                                   "img2.png:validators"}));
}

TEST_F(GetBlocksThreadTest, FirstStartWithoutServerEndsWithoutBarOrUpdate) {
  const std::string url = server->Url("ddf.txt");
  server.reset();

  RunWorker(url);

  EXPECT_TRUE(window.Calls().empty());
  EXPECT_EQ(window.DirectorySources(), std::vector<Source>{Source::None});
  EXPECT_FALSE(fs::exists(DirectoryFile()));
}

TEST_F(GetBlocksThreadTest, LaterStartWithoutServerUsesTheEarlierFileAndCachedImages) {
  const std::string url = server->Url("ddf.txt");
  const std::string directory = DirectoryText(
      {{server->Url("img/1.png"), "img1.png"}, {server->Url("img/2.png"), "img2.png"}});
  server.reset();
  WriteFileBytes(DirectoryFile(), directory);
  WriteFileBytes(Cached("img1.png"), ImageBytes('1'));

  RunWorker(url);

  // Block 2 has no cached image: its button keeps no picture.
  EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{
                                UpdateStarted(directory),
                                BarBuilt(directory),
                                ImageLoaded(0, "img1.png", ImageBytes('1')),
                            }));
  EXPECT_EQ(window.DirectorySources(), std::vector<Source>{Source::EarlierCopy});
  EXPECT_EQ(FolderEntries(folder.Path() / "cache"), std::set<std::string>{"img1.png"});
}

TEST_F(GetBlocksThreadTest, DamagedDirectoryFileKeepsTheEarlierOneInUse) {
  const std::string earlier = DirectoryText({{server->Url("img/1.png"), "img1.png"}});
  WriteFileBytes(DirectoryFile(), earlier);
  server->AddFile("ddf.txt", DamagedPacked(DirectoryText({})));
  server->AddFile("img/1.png", ImageBytes('1'));

  RunWorker(server->Url("ddf.txt"));

  EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{
                                UpdateStarted(earlier),
                                BarBuilt(earlier),
                                ImageLoaded(0, "img1.png", ImageBytes('1')),
                            }));
  EXPECT_EQ(ReadFileBytes(DirectoryFile()), earlier);
  EXPECT_EQ(FolderEntries(folder.Path() / "app"), std::set<std::string>{"df.rar"});
  // The server answered: the content is not offline.
  EXPECT_EQ(window.DirectorySources(), std::vector<Source>{Source::Server});
}

// Every reader holds the whole directory file in memory: one larger than any
// real one is refused like a damaged one.
TEST_F(GetBlocksThreadTest, OversizedDirectoryFileKeepsTheEarlierOneInUse) {
  const std::string earlier = DirectoryText({});
  WriteFileBytes(DirectoryFile(), earlier);
  std::string oversized = DirectoryText({});
  oversized.resize(kMaxDirectoryFileBytes + 1, ';');
  server->AddFile("ddf.txt", Packed(oversized));

  RunWorker(server->Url("ddf.txt"));

  EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{UpdateStarted(earlier), BarBuilt(earlier)}));
  EXPECT_EQ(ReadFileBytes(DirectoryFile()), earlier);
  EXPECT_EQ(FolderEntries(folder.Path() / "app"), std::set<std::string>{"df.rar"});
}

TEST_F(GetBlocksThreadTest, FailedImageDownloadsOfferOnlyTheCachedCopy) {
  WriteFileBytes(Cached("kept.png"), ImageBytes('k'));
  WriteFileBytes(Cached("no-url.png"), ImageBytes('n'));
  server->FailWith("img/kept.png", 404);
  server->FailWith("img/never.png", 500);
  server->AddFile("ddf.txt", Packed(DirectoryText({
                                 {server->Url("img/kept.png"), "kept.png"},
                                 {server->Url("img/never.png"), "never.png"},
                                 {"", "no-url.png"},
                             })));

  RunWorker(server->Url("ddf.txt"));

  const std::vector<WindowCall> calls = window.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2], ImageLoaded(0, "kept.png", ImageBytes('k')));
  EXPECT_EQ(calls[3], ImageLoaded(2, "no-url.png", ImageBytes('n')));
  // A failed download never touches the cached copy and leaves no temporary file.
  EXPECT_EQ(FolderEntries(folder.Path() / "cache"),
            (std::set<std::string>{"kept.png", "no-url.png"}));
}

TEST_F(GetBlocksThreadTest, BlocksWithoutAPlainImageNameFetchNothing) {
  server->AddFile("ddf.txt", Packed(DirectoryText({
                                 {server->Url("img/empty.png"), ""},
                                 {server->Url("img/parent.png"), "../x"},
                                 {server->Url("img/sub.png"), "sub/y"},
                                 {server->Url("img/good.png"), "good.png"},
                             })));
  for (const char* name : {"empty", "parent", "sub", "good"})
    server->AddFile(std::string("img/") + name + ".png", ImageBytes(name[0]));

  RunWorker(server->Url("ddf.txt"));

  const std::vector<WindowCall> calls = window.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2], ImageLoaded(3, "good.png", ImageBytes('g')));
  EXPECT_EQ(server->RequestedPaths(), (std::vector<std::string>{"/ddf.txt", "/img/good.png"}));
  EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{"app", "cache", "site"}));
  EXPECT_EQ(FolderEntries(folder.Path() / "cache"),
            (std::set<std::string>{"good.png", "good.png:validators"}));
}

TEST_F(GetBlocksThreadTest, NoBlocksStillStartsTheUpdateAndBuildsTheBar) {
  const std::string directory =
      "[BLOCK]\nnum=0\n[bk1]\nmurl=" + server->Url("img/1.png") + "\nimg=img1.png\n";
  server->AddFile("ddf.txt", Packed(directory));
  server->AddFile("img/1.png", ImageBytes('1'));

  RunWorker(server->Url("ddf.txt"));

  EXPECT_EQ(window.Calls(),
            (std::vector<WindowCall>{UpdateStarted(directory), BarBuilt(directory)}));
  EXPECT_EQ(server->RequestedPaths(), std::vector<std::string>{"/ddf.txt"});
}

// A count from the server far beyond any real bar: the worker stops at the
// thousandth block instead of walking two thousand million of them.
TEST_F(GetBlocksThreadTest, BlocksPastTheThousandthAreIgnored) {
  std::string directory = "[BLOCK]\nnum=2147483647\n";
  for (const int n : {1, 2, 1000, 1001}) {
    const std::string name = std::to_string(n) + ".png";
    directory += "[bk" + std::to_string(n) + "]\nmurl=" + server->Url("img/" + name) +
                 "\nimg=" + name + "\n";
    server->AddFile("img/" + name, ImageBytes(name[0]));
  }
  server->AddFile("ddf.txt", Packed(directory));

  RunWorker(server->Url("ddf.txt"));

  EXPECT_EQ(window.Calls(), (std::vector<WindowCall>{
                                UpdateStarted(directory),
                                BarBuilt(directory),
                                ImageLoaded(0, "1.png", ImageBytes('1')),
                                ImageLoaded(1, "2.png", ImageBytes('2')),
                                ImageLoaded(999, "1000.png", ImageBytes('1')),
                            }));
  EXPECT_EQ(server->RequestedPaths(),
            (std::vector<std::string>{"/ddf.txt", "/img/1.png", "/img/2.png", "/img/1000.png"}));
}

TEST_F(GetBlocksThreadTest, AnImageTheWindowCannotLoadEndsTheWorker) {
  server->AddFile("ddf.txt", Packed(DirectoryText({
                                 {server->Url("img/1.png"), "img1.png"},
                                 {server->Url("img/2.png"), "img2.png"},
                             })));
  server->AddFile("img/1.png", ImageBytes('1'));
  server->AddFile("img/2.png", ImageBytes('2'));
  window.FailImageLoads(1);

  RunWorker(server->Url("ddf.txt"));

  EXPECT_EQ(window.Steps(),
            (std::vector<std::string>{"StartUpdate", "BuildBlockBar", "LoadBlockImage"}));
  EXPECT_EQ(server->RequestedPaths(), (std::vector<std::string>{"/ddf.txt", "/img/1.png"}));
}

TEST_F(GetBlocksThreadTest, WithoutAnUpdateStarterTheBarIsStillBuilt) {
  const std::string directory = DirectoryText({});
  server->AddFile("ddf.txt", Packed(directory));

  GetBlocksThread::Launch(window, DirectoryFile(), server->Url("ddf.txt"), {}, {},
                          window.FinishHook());
  ASSERT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));

  EXPECT_EQ(window.Calls(), std::vector<WindowCall>{BarBuilt(directory)});
}

}  // namespace

}  // namespace tessivar
