#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "sync/CacheTrim.h"
#include "sync/CacheUse.h"
#include "sync/PreviewPassPool.h"
#include "sync/RecordingWindow.h"
#include "sync/Validators.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using synctest::RecordingWindow;
using synctest::WindowCall;
using testsupport::ContentServer;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

constexpr char kPreviewPath[] = "pre/a.jpg";

// Letters only, so no end marker of a picture format turns up by chance.
std::string Filler(char seed, int length = 3000) {
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes += static_cast<char>('a' + (seed + i) % 26);
  return bytes;
}

std::string LittleEndian32(std::uint32_t value) {
  std::string bytes;
  for (int n = 0; n < 4; ++n) bytes += static_cast<char>(value >> (8 * n) & 0xFF);
  return bytes;
}

// The outline of a whole file of each format: its signature, `body`, and its
// end marker or the length field that matches it.
std::string Jpeg(const std::string& body) {
  return "\xFF\xD8\xFF\xE0" + body + "\xFF\xD9";
}
std::string Png(const std::string& body) {
  return "\x89PNG\r\n\x1a\n" + body + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
}
std::string Gif(const std::string& body) {
  return "GIF89a" + body + ";";
}
std::string Bmp(const std::string& body) {
  return "BM" + LittleEndian32(static_cast<std::uint32_t>(6 + body.size())) + body;
}
std::string Webp(const std::string& body) {
  return "RIFF" + LittleEndian32(static_cast<std::uint32_t>(4 + body.size())) + "WEBP" + body;
}

// One block's preview passes over a catalogue of one row, run after run of
// the program: each run is a fresh window and pool over the cache the
// earlier run left.
class PreviewRevalidationTest : public ::testing::Test {
 protected:
  PreviewRevalidationTest() {
    fs::create_directories(Cache());
    CacheFolder = Cache().string() + "/";
    const std::string catalogue = Catalogue();
    synctest::WritePictureCatalogue(catalogue,
                                    {{57, "Block", "Cats", server->Url(kPreviewPath), "kt", {}}});
    fixture::RunSql(catalogue, "update pic_new set durl=URLT");
  }

  fs::path Cache() const { return folder.Path() / "cache"; }
  std::string Catalogue() const { return folder / "b.db"; }
  // The preview's cache file: block 0, row 57, "a.jpg".
  std::string Cached() const { return (Cache() / "057a.jpg").string(); }

  void Publish(const std::string& preview) const { server->AddFile(kPreviewPath, preview); }

  // One run of the block's previews making `passes` passes; the steps they
  // asked of their window.
  std::vector<WindowCall> Run(std::size_t passes = 1) {
    RecordingWindow window;
    PreviewPassPool pool(window);
    pool.AddBlock(0, Catalogue());
    for (std::size_t pass = 1; pass <= passes; ++pass) {
      if (pass > 1) pool.RestartPass(0);
      EXPECT_TRUE(dispatcher.RunUntil(
          [&] { return pool.WaitingForPass(0) && window.Calls().size() >= pass; }));
    }
    pool.Stop();
    EXPECT_TRUE(dispatcher.RunUntil([&] { return pool.Finished(); }));
    return window.Calls();
  }

  // The preview offered from its cache file holding `content`, once a pass.
  std::vector<WindowCall> Offers(const std::string& content, std::size_t passes = 1) const {
    return std::vector<WindowCall>(passes, {"SetPreviewImage", 0, Cached(), true, content, 57});
  }

  std::vector<std::pair<std::string, bool>> OneRequest(bool conditional) const {
    return {{std::string("/") + kPreviewPath, conditional}};
  }

  const apptest::SavedEnvironment savedEnvironment;
  TempFolder folder;
  std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>(folder.Path() / "site");
  testsupport::QueueDispatcher dispatcher;
};

TEST_F(PreviewRevalidationTest, AnUnchangedPreviewIsAskedAboutOnceARunAndOfferedAsAfterADownload) {
  const std::string preview = Jpeg(Filler('a'));
  Publish(preview);
  EXPECT_EQ(Run(2), Offers(preview, 2));
  EXPECT_EQ(server->ConditionalRequestsSince(0), OneRequest(false));
  EXPECT_EQ(FolderEntries(Cache()), (std::set<std::string>{"057a.jpg", "057a.jpg:validators"}));
  const Validators kept = ReadValidators(Cached());
  const std::uint64_t firstBytes = server->BodyBytesSent();

  // Three passes, as three grid builds make: only the first asks, and gets a 304.
  EXPECT_EQ(Run(3), Offers(preview, 3));

  EXPECT_EQ(server->ConditionalRequestsSince(1), OneRequest(true));
  EXPECT_EQ(server->BodyBytesSent(), firstBytes);
  EXPECT_EQ(ReadValidators(Cached()), kept);
  EXPECT_EQ(FolderEntries(Cache()), (std::set<std::string>{"057a.jpg", "057a.jpg:validators"}));
}

// A preview the cache trim evicted (its validators with it) is fetched whole
// by the next pass of the same run and offered from the cache again.
TEST_F(PreviewRevalidationTest, AnEvictedPreviewIsFetchedAgainByTheNextPass) {
  const std::string preview = Jpeg(Filler('a'));
  Publish(preview);
  RecordingWindow window;
  PreviewPassPool pool(window);
  pool.AddBlock(0, Catalogue());
  ASSERT_TRUE(
      dispatcher.RunUntil([&] { return pool.WaitingForPass(0) && window.Calls().size() == 1; }));

  TrimCacheFolder(CacheFolder, 0, CacheFilesInUse());
  ASSERT_TRUE(FolderEntries(Cache()).empty());
  pool.RestartPass(0);
  ASSERT_TRUE(
      dispatcher.RunUntil([&] { return pool.WaitingForPass(0) && window.Calls().size() == 2; }));
  pool.Stop();
  ASSERT_TRUE(dispatcher.RunUntil([&] { return pool.Finished(); }));

  EXPECT_EQ(window.Calls(), Offers(preview, 2));
  const std::string path = std::string("/") + kPreviewPath;
  EXPECT_EQ(server->ConditionalRequestsSince(0),
            (std::vector<std::pair<std::string, bool>>{{path, false}, {path, false}}));
  EXPECT_EQ(FolderEntries(Cache()), (std::set<std::string>{"057a.jpg", "057a.jpg:validators"}));
}

TEST_F(PreviewRevalidationTest, AChangedPreviewReplacesTheCopyWithItsNewValidators) {
  Publish(Jpeg(Filler('a')));
  Run();
  const Validators before = ReadValidators(Cached());
  ASSERT_FALSE(before.etag.empty());
  const std::string changed = Jpeg(Filler('b', 4000));
  Publish(changed);

  EXPECT_EQ(Run(2), Offers(changed, 2));

  EXPECT_EQ(server->ConditionalRequestsSince(1), OneRequest(true));
  const Validators after = ReadValidators(Cached());
  EXPECT_FALSE(after.etag.empty());
  EXPECT_NE(after.etag, before.etag);
  EXPECT_EQ(FolderEntries(Cache()), (std::set<std::string>{"057a.jpg", "057a.jpg:validators"}));
}

// A server that ignores validators answers the one request with the whole
// file and none: from then on the copy costs no request, as before any were
// kept.
TEST_F(PreviewRevalidationTest, AServerIgnoringValidatorsStillServesAndThenIsNotAsked) {
  Publish(Jpeg(Filler('a')));
  Run();
  server->IgnoreValidators(true);
  const std::string changed = Jpeg(Filler('b', 4000));
  Publish(changed);

  EXPECT_EQ(Run(), Offers(changed));
  EXPECT_EQ(server->ConditionalRequestsSince(1), OneRequest(true));
  EXPECT_EQ(FolderEntries(Cache()), std::set<std::string>{"057a.jpg"});

  EXPECT_EQ(Run(), Offers(changed));
  EXPECT_EQ(server->Requests().size(), 2u);
}

enum class Failure { ServerDown, ServerError, ShortBody };

std::string FailureName(const ::testing::TestParamInfo<Failure>& info) {
  switch (info.param) {
    case Failure::ServerDown:
      return "ServerDown";
    case Failure::ServerError:
      return "ServerError";
    case Failure::ShortBody:
      return "ShortBody";
  }
  return "";
}

class FailedPreviewRevalidation : public PreviewRevalidationTest,
                                  public ::testing::WithParamInterface<Failure> {};

// The server has a newer preview but cannot deliver it: the copy on disk is
// offered on every pass, untouched, and the failed request is not repeated
// within the run.
TEST_P(FailedPreviewRevalidation, OffersTheCopyOnDiskUntouched) {
  const std::string earlier = Jpeg(Filler('a'));
  Publish(earlier);
  Run();
  const Validators kept = ReadValidators(Cached());
  Publish(Jpeg(Filler('b', 4000)));
  switch (GetParam()) {
    case Failure::ServerDown:
      server.reset();
      break;
    case Failure::ServerError:
      server->FailWith(kPreviewPath, 500);
      break;
    case Failure::ShortBody:
      server->CutShort(kPreviewPath);
      break;
  }

  EXPECT_EQ(Run(2), Offers(earlier, 2));

  EXPECT_EQ(ReadFileBytes(Cached()), earlier);
  EXPECT_EQ(ReadValidators(Cached()), kept);
  EXPECT_EQ(FolderEntries(Cache()), (std::set<std::string>{"057a.jpg", "057a.jpg:validators"}));
  if (server) {
    EXPECT_EQ(server->ConditionalRequestsSince(1), OneRequest(true));
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedPreviewRevalidation,
                         ::testing::Values(Failure::ServerDown, Failure::ServerError,
                                           Failure::ShortBody),
                         FailureName);

// Validators kept beside a copy that does not look like a whole picture are
// never sent: the copy is fetched whole rather than confirmed by a 304.
TEST_F(PreviewRevalidationTest, OnlyACopyThatLooksLikeAWholePictureIsRevalidated) {
  const std::string jpeg = Jpeg(Filler('j'));
  const std::string png = Png(Filler('p'));
  const std::string gif = Gif(Filler('g'));
  const std::string bmp = Bmp(Filler('b'));
  const std::string webp = Webp(Filler('w'));
  const struct {
    const char* name;
    std::string served;
    std::string copy;
    bool revalidated;
  } cases[] = {
      {"JPEG", jpeg, jpeg, true},
      {"PNG", png, png, true},
      {"GIF", gif, gif, true},
      {"BMP", bmp, bmp, true},
      {"WebP", webp, webp, true},
      {"empty", jpeg, "", false},
      {"JPEG cut short", jpeg, jpeg.substr(0, jpeg.size() / 2), false},
      {"PNG cut short", png, png.substr(0, png.size() - 1), false},
      {"GIF cut short", gif, gif.substr(0, gif.size() - 1), false},
      {"BMP cut short", bmp, bmp.substr(0, bmp.size() - 1), false},
      {"WebP cut short", webp, webp.substr(0, webp.size() - 1), false},
      {"an error page", jpeg, "<html><body>503 Service Unavailable</body></html>", false},
      {"a few bytes", jpeg, "\xFF\xD8\xFF\xFF\xD9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Cache());
    fs::create_directories(Cache());
    Publish(c.served);
    Run();
    WriteFileBytes(Cached(), c.copy);
    const std::size_t before = server->Requests().size();

    EXPECT_EQ(Run(), Offers(c.served));

    EXPECT_EQ(server->ConditionalRequestsSince(before), OneRequest(c.revalidated));
    EXPECT_FALSE(ReadValidators(Cached()).Empty());
  }
}

}  // namespace

}  // namespace tessivar
