/*
 * Runs the tessivar-serve program as a child process and asks it for files over real connections
 * on the loopback address. The fixture fills a site folder, puts a secret file beside it with a
 * link to it inside, and then starts the server. Ordinary downloads go through HttpClient, while
 * httplib is used where headers or the exact request path matter. Other tests pause the server to
 * check how many connections the kernel holds for it, or stop it with a signal and then read its
 * log and exit code.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "sync/HttpClient.h"
#include "tools/ServerUnderTest.h"
#include "tools/SiteReading.h"

namespace tessivar {

namespace fs = std::filesystem;

namespace {

// Stands in a file next to the root, so its appearance in a response body proves that the server
// reached outside.
constexpr const char* kSecret = "outside the site";

// The fixed seed makes the bytes depend on the size alone, so a test can call this again for the
// expected content instead of keeping a copy.
std::string RandomBytes(std::size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// Sockets connecting to 127.0.0.1:port without waiting, all started at once.
class PendingConnections {
 public:
  PendingConnections(int port, int count) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    for (int i = 0; i < count; ++i) {
      // A non-blocking socket lets connect return at once, normally with EINPROGRESS while the
      // handshake goes on. That is how one thread can have dozens of them open together.
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
          errno != EINPROGRESS)
        throw std::runtime_error("a connection to the server failed at once");
      pending_.push_back(fd);
    }
  }
  // A descriptor is in one list or the other, so each is closed once.
  ~PendingConnections() {
    for (const int fd : pending_) ::close(fd);
    for (const int fd : connected_) ::close(fd);
  }
  // A copy would close the same descriptors a second time.
  PendingConnections(const PendingConnections&) = delete;
  PendingConnections& operator=(const PendingConnections&) = delete;

  // Waits until every connection has completed its handshake, or the time-out
  // passed; the number completed.
  int WaitForAll(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pending_.empty() && std::chrono::steady_clock::now() < deadline) {
      std::vector<pollfd> polled;
      for (const int fd : pending_) polled.push_back({fd, POLLOUT, 0});
      // Waits at most 100 ms at a time so that the deadline is looked at again. A time-out or an
      // interrupted call gives 0 or less and leaves the lists as they were.
      if (::poll(polled.data(), polled.size(), 100) <= 0) continue;
      // `polled` still holds the descriptors, and the loop below sorts each one back into one of
      // the two lists.
      pending_.clear();
      for (const pollfd& p : polled) {
        // POLLOUT says that the connection attempt has ended, not that it succeeded. The result
        // has to be read from SO_ERROR, where 0 means connected.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length);
        ((p.revents & POLLOUT) && error == 0 ? connected_ : pending_).push_back(p.fd);
      }
    }
    return static_cast<int>(connected_.size());
  }

 private:
  std::vector<int> pending_;
  std::vector<int> connected_;
};

class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "中文");
    testsupport::WriteFileBytes(root / "a.bin", RandomBytes(300 * 1024));
    testsupport::WriteFileBytes(root / "中文" / "图 1.jpg", RandomBytes(5000));
    testsupport::WriteFileBytes(temp.Path() / "secret.txt", kSecret);
    fs::create_symlink(temp.Path() / "secret.txt", root / "link.txt");
    // Started last, when the files it is to serve are in place.
    server = std::make_unique<ServerUnderTest>(root);
  }

  // GET of `target` sent exactly as written, past any client-side cleaning of
  // dot segments: the status, and the body.
  std::pair<int, std::string> RawGet(const std::string& target) const {
    httplib::Client client("127.0.0.1", server->Port());
    // Otherwise the client would encode the target again and escapes such as %2e would not arrive
    // as written.
    client.set_url_encode(false);
    const httplib::Result result = client.Get(target.c_str());
    // No answer at all becomes -1, which matches no HTTP status, so the comparisons in the tests
    // fail on it.
    if (!result) return {-1, ""};
    return {result->status, result->body};
  }

  testsupport::TempFolder temp;
  const fs::path root = temp.Path() / "site";
  // Declared last and therefore destroyed first, while the folder it serves still exists.
  std::unique_ptr<ServerUnderTest> server;
};

TEST_F(ServeTest, ServesFilesByteForByte) {
  HttpClient client;
  const std::string downloaded = temp / "downloaded";
  // The second name has non-ASCII characters and a space, so its URL works only if the server
  // decodes the escapes before it looks for the file.
  for (const std::string file : {"a.bin", "中文/图 1.jpg"}) {
    SCOPED_TRACE(file);
    const std::string url =
        server->BaseUrl() +
        (file == "a.bin" ? file : PercentEncoded("中文") + "/" + PercentEncoded("图 1.jpg"));
    ASSERT_TRUE(client.Download(url, downloaded));
    EXPECT_EQ(testsupport::ReadFileBytes(downloaded), testsupport::ReadFileBytes(root / file));
  }
  EXPECT_FALSE(client.Download(server->BaseUrl() + "missing.bin", downloaded));
  EXPECT_FALSE(client.Download(server->BaseUrl(), downloaded)) << "a folder is not a file";
}

// As any static web server: validators from the file's size and modification
// time, 304 for a request that holds the current version, the file again once
// it changed.
TEST_F(ServeTest, AnswersRequestsHoldingTheCurrentVersionWithNotModified) {
  httplib::Client client("127.0.0.1", server->Port());
  const httplib::Result first = client.Get("/a.bin");
  ASSERT_TRUE(first);
  const std::string etag = first->get_header_value("ETag");
  const std::string lastModified = first->get_header_value("Last-Modified");
  ASSERT_FALSE(etag.empty());
  ASSERT_FALSE(lastModified.empty());

  // Each case sends its headers for the same unchanged file. With several tags, the match stands
  // second and carries the weak mark W/, which If-None-Match disregards. A date alone gives 304,
  // but beside a tag that does not match it is ignored and the file is sent; a date that cannot be
  // read is ignored too.
  const struct {
    const char* name;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"matching tag", {{"If-None-Match", etag}}, 304},
      {"one of several tags", {{"If-None-Match", "\"other\", W/" + etag}}, 304},
      {"any tag", {{"If-None-Match", "*"}}, 304},
      {"other tag", {{"If-None-Match", "\"other\""}}, 200},
      {"the tag decides over the date",
       {{"If-None-Match", "\"other\""}, {"If-Modified-Since", lastModified}},
       200},
      {"same date", {{"If-Modified-Since", lastModified}}, 304},
      {"later date", {{"If-Modified-Since", "Fri, 01 Jan 2100 00:00:00 GMT"}}, 304},
      {"earlier date", {{"If-Modified-Since", "Sat, 01 Jan 2000 00:00:00 GMT"}}, 200},
      {"not a date", {{"If-Modified-Since", "yesterday"}}, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const httplib::Result result = client.Get("/a.bin", c.headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    // A 304 carries no body but must still name the current tag, which the next line checks.
    EXPECT_EQ(result->body.size(), c.status == 304 ? 0u : 300u * 1024);
    EXPECT_EQ(result->get_header_value("ETag"), etag);
  }

  // The size changes from 300 KiB to 1000 bytes, so the tag must change even if both writes fall
  // within the same tick of the file time.
  testsupport::WriteFileBytes(root / "a.bin", RandomBytes(1000));
  const httplib::Result changed = client.Get("/a.bin", {{"If-None-Match", etag}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, RandomBytes(1000));
  EXPECT_NE(changed->get_header_value("ETag"), etag);
}

// A window starts a few dozen workers at once. The server is paused, so only
// the kernel's queue of connections waiting to be accepted lets them in: a
// short queue drops the rest, which would wait a second for their retry.
TEST_F(ServeTest, DozensOfConnectionsAtOnceAreAllLetIn) {
  constexpr int kConnections = 64;
  ASSERT_TRUE(server->Pause());
  {
    PendingConnections connections(server->Port(), kConnections);
    // The long time-out does not hide a short queue: the paused server accepts nothing, so a
    // dropped connection finds the queue still full on its retries.
    EXPECT_EQ(connections.WaitForAll(std::chrono::seconds(10)), kConnections);
    // Resumed while the connections are still open. They close at the end of this block, before
    // the download below.
    server->Resume();
  }
  // Closed before they asked anything: the server goes on answering.
  HttpClient client;
  EXPECT_TRUE(client.Download(server->BaseUrl() + "a.bin", temp / "downloaded"));
}

TEST_F(ServeTest, RefusesEveryPathOutsideTheRoot) {
  // The targets cover plain and escaped dots, an escaped slash, climbing out from a subfolder and
  // a link that leads outside. In the last one a zero byte follows a valid name: a path cut off
  // there would wrongly serve a.bin.
  for (const std::string target :
       {"/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/./../secret.txt",
        "/%E4%B8%AD%E6%96%87/..%2F..%2Fsecret.txt", "/%E4%B8%AD%E6%96%87/../../secret.txt",
        "/link.txt", "/a.bin%00"}) {
    SCOPED_TRACE(target);
    const auto [status, body] = RawGet(target);
    EXPECT_TRUE(status == 403 || status == 404) << status;
    EXPECT_EQ(body.find(kSecret), std::string::npos);
  }
  // This path would end at a.bin inside the root, yet it is refused.
  EXPECT_EQ(RawGet("/%E4%B8%AD%E6%96%87/./../a.bin").first, 403) << "no \"..\" even inside";
  EXPECT_EQ(RawGet("//a.bin").first, 200);
}

TEST_F(ServeTest, LogsEachRequestAndStopsCleanlyOnSigterm) {
  HttpClient client;
  ASSERT_TRUE(client.Download(server->BaseUrl() + "a.bin", temp / "downloaded"));
  EXPECT_FALSE(client.Download(server->BaseUrl() + "missing.bin", temp / "downloaded"));
  EXPECT_EQ(RawGet("/../secret.txt").first, 403);

  // The log is taken from the error output of the ended process, so the three requests have to
  // come before this.
  const testsupport::ChildProcess::Ended ended = server->Stop(SIGTERM);
  EXPECT_EQ(ended.exitCode, 0) << ended.errors;
  // The last entry breaks off after "0." because the rest depends on the installed httplib
  // version.
  for (const std::string line :
       {"GET \"/a.bin\" 200 \"Mozilla/3.0 (compatible; Indy Library)\"",
        "GET \"/missing.bin\" 404 \"Mozilla/3.0 (compatible; Indy Library)\"",
        "GET \"/../secret.txt\" 403 \"cpp-httplib/0."})
    EXPECT_NE(ended.errors.find(line), std::string::npos) << line << "\n" << ended.errors;
}

TEST(ServeSignals, SigintAlsoStopsCleanly) {
  const testsupport::TempFolder root;
  ServerUnderTest server(root.Path());
  EXPECT_EQ(server.Stop(SIGINT).exitCode, 0);
}

TEST(ServeFailures, EndWithAMessageAndTheirExitCode) {
  const testsupport::TempFolder root;
  // Stays up during the whole test to keep its port taken for the second case.
  ServerUnderTest running(root.Path());
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  // 65536 is one above the highest port number. For --colour=red the message must name the option
  // without its value.
  const Case cases[] = {
      {{"--root", (root.Path() / "nothing").string()}, 1, "does not exist"},
      {{"--root", root.Path().string(), "--port", std::to_string(running.Port())},
       1,
       "cannot listen on 127.0.0.1 port " + std::to_string(running.Port())},
      {{"--port", "80"}, 2, "--root is missing"},
      {{"--root", root.Path().string(), "--port", "65536"}, 2, "--port wants a number"},
      {{"--root", root.Path().string(), "--verbose"}, 2, "unknown option \"--verbose\""},
      {{"--root", root.Path().string(), "--colour=red"}, 2, "unknown option \"--colour\""},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.message);
    const testsupport::ChildProcess::Ended run =
        testsupport::RunProgram(TESSIVAR_SERVE_PROGRAM, {.arguments = failure.arguments});
    EXPECT_EQ(run.exitCode, failure.exitCode) << run.errors;
    EXPECT_NE(run.errors.find(failure.message), std::string::npos) << run.errors;
    // Failures leave the standard output empty; their text goes to the error output.
    EXPECT_EQ(run.output, "");
  }
  const testsupport::ChildProcess::Ended help =
      testsupport::RunProgram(TESSIVAR_SERVE_PROGRAM, {.arguments = {"--help"}});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: tessivar-serve --root DIR")) << help.output;
}

}  // namespace

}  // namespace tessivar
