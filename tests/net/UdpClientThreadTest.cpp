#include "net/UdpClientThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Environment.h"
#include "app/Version.h"
#include "net/FakeMessageServer.h"
#include "platform/IniFile.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using namespace std::chrono_literals;
using nettest::FakeMessageServer;
using nettest::ReceivedDatagram;
using nettest::UdpStranger;

const std::string kLogin = "$1login$2mirvale$3" + std::to_string(AppVersion) + "$d";
const std::string kPoll = "$query_news$";
const std::string kFetch = "$query_get_news$";

constexpr UdpClientTimings kQuick{100ms, 300ms, 50ms};

// A reply to the news poll announcing `version`.
std::string Announcement(int version) {
  return "$NEW_MSG_VERSIONabcd" + std::to_string(version) + "#";
}

// A server that answers every login, and the news poll and fetch with the
// given replies (none when not given).
FakeMessageServer::Answer AnsweringServer(const std::optional<std::string>& announcement,
                                          const std::optional<std::string>& news = std::nullopt) {
  return [=](const ReceivedDatagram& datagram) -> std::optional<std::string> {
    if (datagram.text == kLogin) return "$ok";
    if (datagram.text == kPoll) return announcement;
    if (datagram.text == kFetch) return news;
    return std::nullopt;
  };
}

Ipv4Resolver Loopback() {
  return [](const std::string&) { return std::vector<Ipv4Address>{{127, 0, 0, 1}}; };
}

// Records the news the client shows; used on the test's main thread only.
class NewsWindow : public MessageWindowPort {
 public:
  void ShowNews(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

class UdpClientThreadTest : public ::testing::Test {
 protected:
  ~UdpClientThreadTest() override { StopClient(); }

  void StartServer(FakeMessageServer::Answer answer = {}) {
    server = std::make_unique<FakeMessageServer>(std::move(answer));
  }
  void StartClient(UdpClientTimings timings = kQuick, Ipv4Resolver resolve = Loopback()) {
    client = std::make_unique<UdpClientThread>(window, "messages.test", server->Port(), stateFile,
                                               timings, std::move(resolve));
  }
  // Stops while running the window's steps, so a client waiting in one is
  // not left hanging, then destroys it.
  void StopClient() {
    if (!client) return;
    client->Stop();
    EXPECT_TRUE(dispatcher.RunUntil([&] { return client->Finished(); }));
    client.reset();
  }

  void RunUntil(const std::function<bool()>& done) { ASSERT_TRUE(dispatcher.RunUntil(done)); }
  int Count(const std::string& text) const { return server->Count(text); }
  void StoreVersion(int version) {
    platform::IniFile(stateFile).WriteInteger("news_msg", "ver", version);
  }
  int StoredVersion() const {
    return platform::IniFile(stateFile).ReadInteger("news_msg", "ver", 0);
  }

  testsupport::TempFolder folder;
  const std::string stateFile = folder / "korrin.xn";
  testsupport::QueueDispatcher dispatcher;
  NewsWindow window;
  // Another sender on 127.0.0.1; the server's answers may use it, so it outlives the server.
  const UdpStranger stranger;
  std::unique_ptr<FakeMessageServer> server;
  std::unique_ptr<UdpClientThread> client;
};

TEST_F(UdpClientThreadTest, SilentServerGetsLoginAfterLoginAndNoNewsPoll) {
  StartServer();
  StartClient();

  RunUntil([&] { return Count(kLogin) >= 3; });

  for (const std::string& text : server->Texts()) EXPECT_EQ(text, kLogin);
}

// Login, news poll, the pause, and the next login; the announced version
// equals the stored one, so nothing is fetched.
TEST_F(UdpClientThreadTest, AnsweredLoginIsFollowedByNewsPollAndPause) {
  StoreVersion(7);
  StartServer(AnsweringServer(Announcement(7)));
  StartClient();

  RunUntil([&] { return Count(kLogin) >= 3; });
  StopClient();

  const std::vector<ReceivedDatagram> received = server->Received();
  ASSERT_GE(received.size(), 4u);
  EXPECT_EQ(received[0].text, kLogin);
  EXPECT_EQ(received[1].text, kPoll);
  EXPECT_EQ(received[2].text, kLogin);
  EXPECT_EQ(received[3].text, kPoll);
  EXPECT_GE(received[2].arrival - received[1].arrival, kQuick.cyclePause);
  EXPECT_EQ(Count(kFetch), 0);
  EXPECT_TRUE(window.shown.empty());
}

// Newer news is fetched once, stored beside the settings already in the file
// and shown once; logins go on without another poll.
TEST_F(UdpClientThreadTest, NewerNewsIsFetchedStoredAndShownOnce) {
  testsupport::WriteFileBytes(stateFile,
                              "[DDF]\r\nurl=http://content.test/df.rar\r\n[news_msg]\r\nver=5\r\n");
  StartServer(AnsweringServer(Announcement(7), "#Sale today"));
  StartClient();

  RunUntil([&] { return Count(kLogin) >= 4; });
  StopClient();

  const std::vector<std::string> texts = server->Texts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
            (std::vector<std::string>{kLogin, kPoll, kFetch, kLogin}));
  EXPECT_EQ(Count(kPoll), 1);
  EXPECT_EQ(Count(kFetch), 1);
  EXPECT_EQ(window.shown, std::vector<std::string>{"Sale today"});
  EXPECT_EQ(StoredVersion(), 7);
  EXPECT_EQ(platform::IniFile(stateFile).ReadString("DDF", "url", ""),
            "http://content.test/df.rar");
}

// A poll reply without a version after its first 20 characters, or not
// starting with "$", is dropped: nothing is fetched and the next cycle polls again.
TEST_F(UdpClientThreadTest, UnreadableNewsPollRepliesAreDropped) {
  const std::vector<std::string> replies = {
      "$NEW_MSG_VERSIONabcd#",    // 21 characters: nothing left between
      "$NEW_MSG_VERSION#",        // shorter still
      "$",                        // the first character alone
      "$NEW_MSG_VERSIONabcd7x#",  // not a number
      "XNEW_MSG_VERSIONabcd7#",   // a version, but no leading "$"
  };
  for (const std::string& reply : replies) {
    SCOPED_TRACE(reply);
    StartServer(AnsweringServer(reply, "#news"));
    StartClient();

    RunUntil([&] { return Count(kPoll) >= 2; });
    StopClient();

    EXPECT_EQ(Count(kFetch), 0);
    EXPECT_EQ(StoredVersion(), 0);
  }
}

// A fetch answered by one character stores the version but leaves the news
// empty: the next cycle polls again, and finds nothing newer to fetch.
TEST_F(UdpClientThreadTest, OneCharacterNewsIsEmptyAndPolledAgain) {
  StartServer(AnsweringServer(Announcement(7), "#"));
  StartClient();

  RunUntil([&] { return Count(kPoll) >= 2 && Count(kLogin) >= 3; });
  StopClient();

  EXPECT_EQ(Count(kFetch), 1);
  EXPECT_EQ(StoredVersion(), 7);
  EXPECT_TRUE(window.shown.empty());
}

// Nothing goes out before the address is known; afterwards heartbeat and
// logout reach the server as given.
TEST_F(UdpClientThreadTest, HeartbeatAndLogoutWaitForTheServerAddress) {
  std::atomic<bool> known{false};
  std::atomic<int> lookups{0};
  StartServer();
  StartClient(kQuick, [&](const std::string&) -> std::optional<std::vector<Ipv4Address>> {
    ++lookups;
    if (!known) return std::nullopt;
    return std::vector<Ipv4Address>{{127, 0, 0, 1}};
  });
  RunUntil([&] { return lookups >= 1; });

  EXPECT_FALSE(client->Active());
  client->SendHeartbeat("#$%s-Block#");
  client->Logout();
  // Anything the client had sent would arrive before this.
  stranger.SendTo(server->Address(), "marker");
  RunUntil([&] { return Count("marker") == 1; });
  EXPECT_EQ(server->Texts(), std::vector<std::string>{"marker"});

  known = true;
  RunUntil([&] { return client->Active(); });
  client->SendHeartbeat("#$%s-Block#");
  client->Logout();
  RunUntil([&] { return Count("#$%s-Block#") == 1 && Count("$logout$") == 1; });
}

// Only the server's own answers count: a stranger on another port answering
// every login first never gets the client to poll for news.
TEST_F(UdpClientThreadTest, DatagramsFromAnotherPortAreNoAnswer) {
  StartServer([&](const ReceivedDatagram& datagram) -> std::optional<std::string> {
    stranger.SendTo(datagram.sender, "$ok");
    return std::nullopt;
  });
  StartClient();

  RunUntil([&] { return Count(kLogin) >= 4; });

  EXPECT_EQ(Count(kPoll), 0);
}

// However long the wait the client is in, a stop ends it at once.
TEST_F(UdpClientThreadTest, StopEndsEveryWait) {
  struct Case {
    const char* wait;
    std::function<void()> reach;
  };
  static constexpr UdpClientTimings kEndless{1h, 1h, 1h};
  const std::vector<Case> cases = {
      {"answer",
       [this] {
         StartServer();
         StartClient(kEndless);
         RunUntil([&] { return Count(kLogin) >= 1; });
       }},
      {"pause",
       [this] {
         StartServer(AnsweringServer(Announcement(0)));
         StartClient(kEndless);
         RunUntil([&] { return Count(kPoll) >= 1; });
       }},
      {"look-up retry",
       [this] {
         auto lookups = std::make_shared<std::atomic<int>>(0);
         StartServer();
         StartClient(kEndless, [lookups](const std::string&) {
           ++*lookups;
           return std::optional<std::vector<Ipv4Address>>();
         });
         RunUntil([&] { return *lookups >= 1; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    c.reach();
    client->Stop();
    EXPECT_TRUE(dispatcher.RunUntil([&] { return client->Finished(); }, 10s));
    client.reset();
  }
}

TEST(UdpClientStateFile, IsTheProgramNameWithXnInTheFolder) {
  EXPECT_EQ(UdpClientThread::StateFileFor("/opt/tessivar/", "/opt/tessivar/korrin"),
            "/opt/tessivar/korrin.xn");
  EXPECT_EQ(UdpClientThread::StateFileFor("/opt/tessivar/", "/opt/tessivar/korrin.exe"),
            "/opt/tessivar/korrin.xn");
  EXPECT_EQ(UdpClientThread::StateFileFor("/opt/v1.2/", "/opt/v1.2/korrin"), "/opt/v1.2/korrin.xn");
  // Installed: the program's name, in the user's own folder.
  EXPECT_EQ(UdpClientThread::StateFileFor("/home/u/.config/tessivar/", "/usr/bin/tessivar"),
            "/home/u/.config/tessivar/tessivar.xn");
}

}  // namespace

}  // namespace tessivar
