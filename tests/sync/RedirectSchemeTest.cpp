// Redirects between http and https, with nginx serving https on 127.0.0.1: a
// transfer that starts on https never follows a redirect to plain http.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ContentServer.h"
#include "support/LogCapture.h"
#include "support/Nginx.h"
#include "support/TempFolder.h"
#include "support/TestCertificates.h"
#include "sync/HttpClient.h"

namespace tessivar {

namespace {

using testsupport::ContentServer;
using testsupport::LogCapture;
using testsupport::Nginx;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::TestAuthority;
using testsupport::WriteFileBytes;

// The first two cases must fail and the last two must succeed, so the refusal depends on the
// scheme a transfer leaves and not on redirects in general.
TEST(RedirectScheme, HttpsNeverFollowsARedirectToHttpWhileHttpMayMoveToHttps) {
  TempFolder files;
  const TestAuthority ca(files.Path(), "site-ca");
  // The two servers point at each other, so the order matters. The plain server starts first
  // because nginx needs its URL for /to-http, and its own redirect is added last, once nginx has a
  // URL to give.
  ContentServer plain(files.Path() / "plain");
  plain.AddFile("ddf.txt", "over plain http");
  std::filesystem::create_directories(files.Path() / "site");
  WriteFileBytes(files.Path() / "site" / "ddf.txt", "over https");
  const Nginx nginx(files.Path() / "site", "/", Nginx::Scheme::Https,
                    ca.Issue("server", "IP:127.0.0.1"),
                    {{"/to-http", plain.Url("ddf.txt")}, {"/to-https", "/ddf.txt"}});
  plain.Redirect("to-https", nginx.Url("ddf.txt"));

  // The capitals case drops the five letters of "https" with substr(5) and puts "HTTPS" before the
  // remaining "://...", so it shows that the scheme is compared without regard to case.
  const struct {
    const char* name;
    std::string url;
    std::string body;  // "" when the transfer fails
  } cases[] = {
      {"https to http", nginx.RedirectUrl("/to-http"), ""},
      {"HTTPS in capitals to http", "HTTPS" + nginx.RedirectUrl("/to-http").substr(5), ""},
      {"https to https", nginx.RedirectUrl("/to-https"), "over https"},
      {"http to https", plain.Url("to-https"), "over https"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps the refusal logged by an earlier one from satisfying the
    // search below.
    const LogCapture log(std::string("info"));
    // The client is given the authority that issued the nginx certificate; without it the https
    // cases would fail before any redirect was reached.
    HttpClient http({}, {}, {.systemBundle = "", .extraFile = ca.Certificate().string()});
    const std::string copy = files / "copy";
    EXPECT_EQ(http.Download(c.url, copy), !c.body.empty());
    if (!c.body.empty()) {
      EXPECT_EQ(ReadFileBytes(copy), c.body);
    } else {
      EXPECT_TRUE(log.Find("failed: a redirect from https to another protocol refused")) << c.url;
    }
  }
  // Nothing ever reached the plain server from a transfer begun on https.
  EXPECT_EQ(plain.RequestedPaths(), std::vector<std::string>{"/to-https"});
}

}  // namespace

}  // namespace tessivar
