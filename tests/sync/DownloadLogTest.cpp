#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/ContentServer.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "sync/HttpClient.h"

namespace tessivar {

namespace {

using testsupport::ContentServer;
using testsupport::LogCapture;
using testsupport::TempFolder;

// A content server whose "/missing.jpg" answers 404, whose "/cut.jpg" sends
// half of what it promised and whose "/long.jpg" sends 64 KiB without saying
// so first.
struct FailingSite {
  TempFolder root;
  TempFolder target;
  ContentServer server{root.Path()};
  FailingSite() {
    server.FailWith("missing.jpg", 404);
    server.AddFile("cut.jpg", std::string(64 * 1024, 'x'));
    server.CutShort("cut.jpg");
    server.AddFile("long.jpg", std::string(64 * 1024, 'x'));
    server.Chunked("long.jpg");
  }
};

}  // namespace

TEST(DownloadLog, AFailedDownloadIsLoggedWithItsUrlAndCauseWhenLoggingIsOn) {
  FailingSite site;
  const struct {
    std::string path;
    std::string cause;
    std::uint64_t ceiling = UINT64_MAX;
  } cases[] = {
      {"missing.jpg", "HTTP status 404"},
      // libcurl's own words for a body cut short.
      {"cut.jpg", "transfer closed"},
      {"long.jpg", "body over 1000 bytes", 1000},
  };
  for (const auto& c : cases) {
    LogCapture log(std::string("info"));
    HttpClient http({.bodyCeiling = c.ceiling});
    const std::string url = site.server.Url(c.path);
    EXPECT_FALSE(http.Download(url, site.target / "file"));
    const auto entry = log.Find(url);
    ASSERT_TRUE(entry.has_value()) << c.path;
    EXPECT_EQ(entry->level, platform::LogLevel::Info);
    EXPECT_NE(entry->text.find(c.cause), std::string::npos) << entry->text;
  }
}

TEST(DownloadLog, AServerThatDoesNotAnswerIsLoggedWithLibcurlsMessage) {
  LogCapture log(std::string("info"));
  TempFolder target;
  std::string url;
  {
    // Stopped: its port is closed again when the download starts.
    TempFolder root;
    ContentServer gone(root.Path());
    url = gone.Url("a.jpg");
  }
  HttpClient http;
  EXPECT_FALSE(http.Download(url, target / "file"));
  const auto entry = log.Find(url);
  ASSERT_TRUE(entry.has_value());
  EXPECT_NE(entry->text.find("connect"), std::string::npos) << entry->text;
}

TEST(DownloadLog, NothingIsLoggedWhenLoggingIsOffOrTheDownloadSucceeds) {
  FailingSite site;
  site.server.AddFile("here.jpg", "picture");
  {
    LogCapture log(std::nullopt);
    HttpClient http;
    EXPECT_FALSE(http.Download(site.server.Url("missing.jpg"), site.target / "file"));
    EXPECT_FALSE(http.Download(site.server.Url("cut.jpg"), site.target / "file"));
    EXPECT_TRUE(log.Entries().empty());
  }
  {
    LogCapture log(std::string("debug"));
    HttpClient http;
    EXPECT_TRUE(http.Download(site.server.Url("here.jpg"), site.target / "file"));
    // A revalidation answered 304 is no failure either.
    const RevalidatedDownload again = http.DownloadIfChanged(
        site.server.Url("here.jpg"), site.target / "again",
        http.DownloadIfChanged(site.server.Url("here.jpg"), site.target / "first", {}).validators);
    EXPECT_EQ(again.result, Revalidation::NotModified);
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
  }
}

TEST(DownloadLog, APasswordInTheUrlIsNeverLogged) {
  FailingSite site;
  LogCapture log(std::string("info"));
  HttpClient http;
  const std::string url =
      "http://reader:s3cret@127.0.0.1:" + std::to_string(site.server.Port()) + "/missing.jpg";
  EXPECT_FALSE(http.Download(url, site.target / "file"));
  const auto entry = log.Find("missing.jpg");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->text.find("s3cret"), std::string::npos) << entry->text;
  EXPECT_NE(entry->text.find("reader@127.0.0.1"), std::string::npos) << entry->text;
}

}  // namespace tessivar
