// A published site deployed the documented way: nginx with the server block in
// docs/nginx, over HTTP and over HTTPS with a CA of the test's own that the
// settings file names, browsed by the window's own workers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "SiteChainTest.h"
#include "support/LogCapture.h"
#include "support/Nginx.h"
#include "support/TestCertificates.h"
#include "sync/HttpClient.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::LogCapture;
using testsupport::Nginx;
using testsupport::ReadFileBytes;
using testsupport::ServerCertificate;
using testsupport::TempFolder;
using testsupport::TestAuthority;
using testsupport::WriteFileBytes;
using uitest::ChooseCategoryAndWait;
using uitest::EveryShownCellHasAPicture;
using uitest::kTwoBlocks;
using uitest::LooksLike;
using uitest::RunLoopUntil;
using uitest::StripFileNames;

// A published site on nginx, the window started the way the program starts it.
class NginxSiteTest : public uitest::SiteChainTest {
 protected:
  // nginx serving the site folder under a path of its own, as the program's
  // built-in address has it; with https, the settings file names the test's CA.
  void Serve(Nginx::Scheme scheme) {
    nginx = std::make_unique<Nginx>(server->Root().parent_path(),
                                    "/" + server->Root().filename().string() + "/", scheme,
                                    siteCertificate);
    if (scheme == Nginx::Scheme::Https)
      trustSettings = "[NET]\ncafile=" + authority.Certificate().string() + "\n";
  }

  // The two-block site published for nginx and a window started on it;
  // nullptr when its start did not end in time.
  TFormMain* StartOnPublishedSite() {
    DrawSource(kTwoBlocks);
    PublishAt(nginx->Url(""));
    PointSettingsAt(nginx->Url("ddf.txt"), trustSettings);
    TFormMain& window = StartWindow();
    return RunLoopUntil([&] { return StartEnded(window); }) ? &window : nullptr;
  }

  // The URL path of a file of the site.
  std::string SitePath(const std::string& file) const {
    return "/" + server->Root().filename().string() + "/" + file;
  }

  bool Answered(const std::string& request) const {
    const std::vector<std::string> requests = nginx->Requests();
    return std::find(requests.begin(), requests.end(), request) != requests.end();
  }

  TempFolder certificates;
  TestAuthority authority{certificates.Path(), "tessivar-test-ca"};
  ServerCertificate siteCertificate = authority.Issue("site", "IP:127.0.0.1");
  std::unique_ptr<Nginx> nginx;
  std::string trustSettings;
};

struct Deployment {
  const char* name;
  Nginx::Scheme scheme;
};

void PrintTo(const Deployment& deployment, std::ostream* out) {
  *out << deployment.name;
}

class NginxBrowseTest : public NginxSiteTest, public ::testing::WithParamInterface<Deployment> {};

TEST_P(NginxBrowseTest, TheWindowBrowsesTheBarACategoryGridAndACategorysPictures) {
  Serve(GetParam().scheme);
  TFormMain* started = StartOnPublishedSite();
  ASSERT_NE(started, nullptr);
  TFormMain& window = *started;
  ExpectTwoButtons(window);
  EXPECT_TRUE(Answered("GET " + SitePath("ddf.txt") + " 200"));

  // The block's categories, each cell with its preview: Birds (owl), Fish (carp).
  ClickBlock(window, 0);
  const TImageDBPreview& grid = *Probe(window).Grid();
  ASSERT_TRUE(RunLoopUntil([&] { return EveryShownCellHasAPicture(grid); }));
  ASSERT_EQ(grid.Cells().size(), 2u);
  const QColor previews[] = {Qt::red, Qt::yellow};
  for (std::size_t cell = 0; cell < 2; ++cell) {
    SCOPED_TRACE(cell);
    const QImage picture = grid.Cells()[cell].button->Bitmap();
    EXPECT_TRUE(LooksLike(picture.pixelColor(picture.rect().center()), previews[cell]));
  }

  // A category's pictures in the strip, as the site has them.
  ASSERT_TRUE(ChooseCategoryAndWait(window, "Fish", 3));
  const TvxHorzImageListBox& strip = *Probe(window).Viewer().Controls().HorzImageListBox1;
  std::vector<std::string> names = StripFileNames(strip);
  for (const char* picture : {"carp.png", "pike.png", "tench.png"}) {
    SCOPED_TRACE(picture);
    const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
      return name.ends_with(picture);
    });
    ASSERT_NE(found, names.end());
    EXPECT_EQ(ReadFileBytes(cache / *found),
              ReadFileBytes(server->Root() / "pictures/Animals/Fish" / picture));
    EXPECT_TRUE(
        Answered("GET " + SitePath(std::string("pictures/Animals/Fish/") + picture) + " 200"));
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, NginxBrowseTest,
                         ::testing::Values(Deployment{"Http", Nginx::Scheme::Http},
                                           Deployment{"Https", Nginx::Scheme::Https}),
                         [](const auto& info) { return std::string(info.param.name); });

// The status line and the headers (names in lower case) of nginx's answer to
// a GET of `path` from a client that takes compressed bodies.
struct ResponseHead {
  std::string status;
  std::map<std::string, std::string> headers;
  std::size_t bodyBytes = 0;

  // The value of header `name`; "" when it is missing.
  std::string Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? "" : found->second;
  }
};

ResponseHead Get(int port, const std::string& path) {
  ResponseHead head;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return head;
  const timeval bound{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const std::string request = "GET " + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip, deflate, "
                              "br\r\nConnection: close\r\n\r\n";
  std::string answer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, got);
  }
  ::close(fd);
  const std::size_t end = answer.find("\r\n\r\n");
  if (end == std::string::npos) return head;
  head.bodyBytes = answer.size() - end - 4;
  std::size_t line = answer.find("\r\n");
  head.status = answer.substr(0, line);
  while (line < end) {
    const std::size_t next = answer.find("\r\n", line + 2);
    const std::string field = answer.substr(line + 2, next - line - 2);
    if (const std::size_t colon = field.find(": "); colon != std::string::npos) {
      std::string name = field.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      head.headers[name] = field.substr(colon + 2);
    }
    line = next;
  }
  return head;
}

using NginxHeadersTest = NginxSiteTest;

TEST_F(NginxHeadersTest, EachKindOfSiteFileGoesOutWithItsTypeItsCachingAndValidators) {
  Serve(Nginx::Scheme::Http);
  DrawSource(kTwoBlocks);
  PublishAt(nginx->Url(""));
  // A program file offered for update, as publishing with --updater leaves it.
  fs::create_directories(server->Root() / "update");
  WriteFileBytes(server->Root() / "update/update.exe", "MZ program");

  struct Case {
    const char* path;
    const char* type;
    const char* caching;
  };
  const Case cases[] = {
      {"ddf.txt", "application/octet-stream", "no-cache"},
      {"blocks/b1.db", "application/octet-stream", "no-cache"},
      {"update/update.exe", "application/octet-stream", "no-cache"},
      {"blocks/b1.jpg", "image/jpeg", "public, max-age=3600"},
      {"previews/b1c1.jpg", "image/jpeg", "public, max-age=3600"},
      {"pictures/Animals/Birds/owl.png", "image/png", "public, max-age=604800"},
  };
  HttpClient http;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ResponseHead head = Get(nginx->Port(), SitePath(c.path));
    EXPECT_EQ(head.status, "HTTP/1.1 200 OK");
    EXPECT_EQ(head.Header("content-type"), c.type);
    EXPECT_EQ(head.Header("cache-control"), c.caching);
    EXPECT_FALSE(head.headers.contains("content-encoding"));
    // The body as it is on disk.
    EXPECT_EQ(head.bodyBytes, fs::file_size(server->Root() / c.path));
    EXPECT_FALSE(head.Header("etag").empty());
    EXPECT_FALSE(head.Header("last-modified").empty());

    // The program's own revalidation gets 304 for the copy it holds.
    const std::string copy = scratch / "copy";
    const RevalidatedDownload first = http.DownloadIfChanged(nginx->Url(c.path), copy, {});
    ASSERT_EQ(first.result, Revalidation::Downloaded);
    EXPECT_EQ(first.validators.etag, head.Header("etag"));
    EXPECT_EQ(first.validators.lastModified, head.Header("last-modified"));
    EXPECT_EQ(http.DownloadIfChanged(nginx->Url(c.path), copy, first.validators).result,
              Revalidation::NotModified);
  }
}

// The server's certificate goes wrong after a start over https: the later
// start's downloads fail, and what the earlier one left stays in use.
struct BadCertificate {
  const char* name;
  const char* subjectAltName;
  int days;
};

void PrintTo(const BadCertificate& certificate, std::ostream* out) {
  *out << certificate.name;
}

class NginxBadCertificateTest : public NginxSiteTest,
                                public ::testing::WithParamInterface<BadCertificate> {};

TEST_P(NginxBadCertificateTest, ALaterStartFailsItsDownloadsAndKeepsTheEarlierCopies) {
  Serve(Nginx::Scheme::Https);
  ASSERT_NE(StartOnPublishedSite(), nullptr);
  const std::string directory = ReadFileBytes(folder / "df.rar");
  const std::string catalogues[] = {ReadFileBytes(folder / "b1.db"),
                                    ReadFileBytes(folder / "b2.db")};
  ASSERT_FALSE(directory.empty());
  CloseWindows();
  directoryDownloadStarts = 0;
  // Published again, with changes a download would bring.
  const uitest::SourcePicture added[] = {{"Animals/Birds/zebra.png", 3, 3, Qt::darkGreen}};
  DrawSource(added);
  PublishAt(nginx->Url(""));
  nginx->Restart(authority.Issue(GetParam().name, GetParam().subjectAltName, GetParam().days));
  const std::size_t requests = nginx->Requests().size();

  const LogCapture log(std::string("info"));
  TFormMain& again = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return StartEnded(again) && WorkersEnded(); }));
  EXPECT_TRUE(log.Find("download of " + nginx->Url("ddf.txt") + " failed").has_value());
  // No request got past the handshake.
  EXPECT_EQ(nginx->Requests().size(), requests);
  ExpectTwoButtons(again);
  EXPECT_EQ(ReadFileBytes(folder / "df.rar"), directory);
  EXPECT_EQ(ReadFileBytes(folder / "b1.db"), catalogues[0]);
  EXPECT_EQ(ReadFileBytes(folder / "b2.db"), catalogues[1]);
  ClickBlock(again, 0);
  EXPECT_EQ(Probe(again).BlockBar().LastOpenedBlock(), Probe(again).BlockBar().BlockButtons()[0]);
  EXPECT_EQ(Probe(again).CatalogueFile(), folder / "b1.db");
}

INSTANTIATE_TEST_SUITE_P(Certificates, NginxBadCertificateTest,
                         ::testing::Values(BadCertificate{"AnotherHost", "DNS:elsewhere.invalid",
                                                          2},
                                           BadCertificate{"Expired", "IP:127.0.0.1", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace tessivar
