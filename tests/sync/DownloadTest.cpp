#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/HttpClient.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::ContentServer;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

std::string RandomBytes(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

// A port on 127.0.0.1 where nothing listens: bound once, then released.
int UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot bind a port on 127.0.0.1");
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A listener on 127.0.0.1 whose accept queue is full: the kernel drops every
// further connection attempt, so a connect to it never completes.
class FullListener {
 public:
  FullListener() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot bind a port on 127.0.0.1");
    ::listen(listener_, 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    for (int& filler : fillers_) {
      filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      // Never completes: only the attempt, waiting in the queue, counts.
      if (::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
          errno != EINPROGRESS)
        throw std::runtime_error("a connection to the full listener failed at once");
    }
  }
  ~FullListener() {
    for (const int filler : fillers_) ::close(filler);
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  int listener_;
  int fillers_[2];
  int port_ = 0;
};

class DownloadTest : public ::testing::Test {
 protected:
  fs::path Target(const std::string& name) const { return folder.Path() / name; }

  TempFolder folder;
  ContentServer server{folder.Path() / "site"};
  HttpClient http;  // the default time-outs: generous enough for a sanitizer build
};

TEST_F(DownloadTest, WritesTheBodyByteForByte) {
  // Around the receive buffer's size, and one several times larger than it.
  for (const std::size_t size : {0u, 1u, 1000u, 0x20000u, 0x20001u, 3u * 1024 * 1024}) {
    SCOPED_TRACE(size);
    const std::string body = RandomBytes(size);
    const std::string name = "file" + std::to_string(size) + ".bin";
    server.AddFile(name, body);
    ASSERT_TRUE(http.Download(server.Url(name), Target(name)));
    EXPECT_EQ(ReadFileBytes(Target(name)), body);
  }
}

TEST_F(DownloadTest, SendsTheClientsUserAgent) {
  server.AddFile("a.jpg", "picture");
  ASSERT_TRUE(http.Download(server.Url("a.jpg"), Target("a.jpg")));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/a.jpg");
  EXPECT_EQ(requests[0].userAgent, "Mozilla/3.0 (compatible; Indy Library)");
}

TEST_F(DownloadTest, ErrorStatusFails) {
  server.AddFile("there.jpg", "picture");
  server.AddFile("broken.jpg", "picture");
  server.FailWith("there.jpg", 404);
  server.FailWith("broken.jpg", 500);
  for (const char* name : {"there.jpg", "broken.jpg", "missing.jpg"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(http.Download(server.Url(name), Target(name)));
  }
  // The client stays usable after failures.
  server.ClearFault("there.jpg");
  ASSERT_TRUE(http.Download(server.Url("there.jpg"), Target("there.jpg")));
  EXPECT_EQ(ReadFileBytes(Target("there.jpg")), "picture");
}

TEST_F(DownloadTest, RefusedConnectionFails) {
  const std::string url = "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/a.jpg";
  EXPECT_FALSE(http.Download(url, Target("a.jpg")));
}

TEST_F(DownloadTest, UnansweredConnectFailsAfterTheConnectTimeOut) {
  FullListener listener;
  HttpClient impatient({.connect = std::chrono::seconds(1), .stall = std::chrono::seconds(60)});
  const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/a.jpg";
  EXPECT_FALSE(impatient.Download(url, Target("a.jpg")));
}

TEST_F(DownloadTest, StalledAnswerFailsAfterTheStallTimeOut) {
  server.AddFile("slow.jpg", RandomBytes(1000));
  server.Stall("slow.jpg");
  HttpClient impatient({.connect = std::chrono::seconds(30), .stall = std::chrono::seconds(1)});
  EXPECT_FALSE(impatient.Download(server.Url("slow.jpg"), Target("slow.jpg")));
  // The client gave up: the server is still holding the answer back.
  EXPECT_EQ(server.Running(), 1);
}

TEST_F(DownloadTest, SlowButSteadyBodySucceeds) {
  // 40 chunks 100 ms apart: longer in all than the stall time-out, never a
  // second without a byte. libcurl judges the speed from samples taken once a
  // second, the first of them still covering the request, so the time-out
  // leaves it three samples.
  HttpClient impatient({.connect = std::chrono::seconds(30), .stall = std::chrono::seconds(3)});
  const std::string body = RandomBytes(40 * 4096);
  server.AddFile("steady.jpg", body);
  server.Trickle("steady.jpg", 4096, std::chrono::milliseconds(100));
  ASSERT_TRUE(impatient.Download(server.Url("steady.jpg"), Target("steady.jpg")));
  EXPECT_EQ(ReadFileBytes(Target("steady.jpg")), body);
}

// A server that trickles a few bytes a second is as good as one that hangs.
TEST_F(DownloadTest, BodySlowerThanTheFloorFails) {
  HttpClient impatient({.connect = std::chrono::seconds(30),
                        .stall = std::chrono::seconds(1),
                        .floorBytesPerSecond = 1024});
  // 80 bytes a second: complete after 13 s if nothing ended it.
  server.AddFile("slow.jpg", RandomBytes(1000));
  server.Trickle("slow.jpg", 8, std::chrono::milliseconds(100));
  EXPECT_FALSE(impatient.Download(server.Url("slow.jpg"), Target("slow.jpg")));
}

// A server cannot fill the disk, whether it announces the length or not.
TEST_F(DownloadTest, BodyAboveTheCeilingFailsAndWritesNoMoreThanIt) {
  constexpr std::uint64_t kCeiling = 300000;
  const struct {
    const char* what;
    std::size_t size;
    bool chunked;
    bool done;
  } cases[] = {
      {"announced, at the ceiling", kCeiling, false, true},
      {"announced, a byte over", kCeiling + 1, false, false},
      {"chunked, at the ceiling", kCeiling, true, true},
      {"chunked, a byte over", kCeiling + 1, true, false},
      {"chunked, far over", 20 * kCeiling, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name =
        std::string(c.chunked ? "chunked" : "announced") + std::to_string(c.size) + ".bin";
    const std::string body = RandomBytes(c.size);
    server.AddFile(name, body);
    if (c.chunked) server.Chunked(name);
    EXPECT_EQ(http.Download(server.Url(name), Target(name), kCeiling), c.done);
    if (c.done) {
      EXPECT_EQ(ReadFileBytes(Target(name)), body);
    } else {
      EXPECT_LE(fs::file_size(Target(name)), kCeiling);
    }
  }
}

TEST_F(DownloadTest, BodyShorterThanItsLengthFails) {
  server.AddFile("cut.jpg", RandomBytes(100000));
  server.CutShort("cut.jpg");
  EXPECT_FALSE(http.Download(server.Url("cut.jpg"), Target("cut.jpg")));
}

TEST_F(DownloadTest, FollowsUpToFiveRedirects) {
  server.AddFile("final.jpg", "the picture");
  // hop0 -> hop1 -> ... -> hop5 -> final.jpg: six redirects from hop0, five from hop1.
  for (int hop = 0; hop < 6; ++hop) {
    const std::string next = hop == 5 ? "/final.jpg" : "/hop" + std::to_string(hop + 1);
    server.Redirect("hop" + std::to_string(hop), next);
  }
  ASSERT_TRUE(http.Download(server.Url("hop1"), Target("five.jpg")));
  EXPECT_EQ(ReadFileBytes(Target("five.jpg")), "the picture");
  EXPECT_FALSE(http.Download(server.Url("hop0"), Target("six.jpg")));
}

TEST_F(DownloadTest, OnlyHttpIsFetched) {
  server.Redirect("elsewhere", "file:///etc/hostname");
  for (const std::string& url : {std::string("file:///etc/hostname"), server.Url("elsewhere")}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(http.Download(url, Target("hostname")));
    EXPECT_EQ(fs::file_size(Target("hostname")), 0u);
  }
}

TEST_F(DownloadTest, FileThatCannotBeWrittenFails) {
  server.AddFile("a.jpg", RandomBytes(100000));
  // A file that cannot be created, or a name that holds a device (here one
  // that would refuse every write): nothing is asked of the server, and the
  // device is never removed to make room.
  EXPECT_FALSE(http.Download(server.Url("a.jpg"), Target("no-such-folder/a.jpg")));
  EXPECT_FALSE(http.Download(server.Url("a.jpg"), "/dev/full"));
  struct stat device {};
  ASSERT_EQ(::lstat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  EXPECT_TRUE(server.Requests().empty());
}

// The download writes only the temporary name it is given ("name~"); the
// file in use is replaced by a later move, never by the download itself.
TEST_F(DownloadTest, TemporaryFileKeepsTheFinalFileSafe) {
  const fs::path final = Target("block.jpg");
  const fs::path temporary = Target("block.jpg~");
  WriteFileBytes(final, "picture from the last run");

  server.FailWith("block.jpg", 404);
  EXPECT_FALSE(http.Download(server.Url("block.jpg"), temporary));
  EXPECT_EQ(ReadFileBytes(final), "picture from the last run");

  // The leftover temporary file is replaced whole by the next download.
  WriteFileBytes(temporary, "a much longer leftover from a failed download");
  server.ClearFault("block.jpg");
  server.AddFile("block.jpg", "new");
  ASSERT_TRUE(http.Download(server.Url("block.jpg"), temporary));
  EXPECT_EQ(ReadFileBytes(temporary), "new");
  EXPECT_EQ(ReadFileBytes(final), "picture from the last run");
}

TEST_F(DownloadTest, ClientsOfDifferentThreadsDownloadSideBySide) {
  const std::string first = RandomBytes(200000);
  const std::string second = RandomBytes(300000);
  server.AddFile("first.jpg", first);
  server.AddFile("second.jpg", second);
  server.Stall("first.jpg");
  server.Stall("second.jpg");

  // Each thread has its own client, as each worker does.
  bool firstDone = false;
  bool secondDone = false;
  std::thread firstThread(
      [&] { firstDone = HttpClient().Download(server.Url("first.jpg"), Target("first.jpg")); });
  std::thread secondThread(
      [&] { secondDone = HttpClient().Download(server.Url("second.jpg"), Target("second.jpg")); });
  const bool bothRunning = server.WaitForRunning(2);
  server.ClearFault("first.jpg");
  server.ClearFault("second.jpg");
  firstThread.join();
  secondThread.join();

  ASSERT_TRUE(bothRunning);
  EXPECT_EQ(server.MostRunning(), 2);
  EXPECT_EQ(server.Running(), 0);
  ASSERT_TRUE(firstDone);
  ASSERT_TRUE(secondDone);
  EXPECT_EQ(ReadFileBytes(Target("first.jpg")), first);
  EXPECT_EQ(ReadFileBytes(Target("second.jpg")), second);
}

TEST(ContentServerStop, StoppingReleasesAStalledDownload) {
  TempFolder folder;
  auto server = std::make_unique<ContentServer>(folder.Path() / "site");
  server->AddFile("held.jpg", RandomBytes(1000));
  server->Stall("held.jpg");
  const std::string url = server->Url("held.jpg");

  bool done = true;
  std::thread download(
      [&] { done = HttpClient().Download(url, (folder.Path() / "held.jpg").string()); });
  const bool stalled = server->WaitForRunning(1);
  server.reset();
  download.join();
  ASSERT_TRUE(stalled);
  // The connection closed before the body came: a failure, not an empty picture.
  EXPECT_FALSE(done);
}

}  // namespace

}  // namespace tessivar
