/*
 * Runs the tessivar-msgd program as a child process and talks to it over UDP on the loopback
 * address. UdpPeer plays the client and MessageServer owns the running server; ExpectExchanges
 * drives both through a table of datagrams and checks first the answers, then the log lines, in
 * the order of sending. The later tests look at how the program ends: its exit code and what it
 * writes to its output and error streams.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/MessageServerProcess.h"

namespace tessivar {

namespace {

using namespace std::chrono_literals;

constexpr const char* kLogin = "$1login$2mirvale$31010$d";
// 欢迎 in GBK: the server must hand these bytes on untouched.
constexpr const char* kGbkNews = "\xbb\xb6\xd3\xad";

// A UDP socket of the test on 127.0.0.1, on a port of its own.
class UdpPeer {
 public:
  // Close-on-exec keeps this socket out of the programs the tests start.
  UdpPeer() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    // Port 0 lets the system pick a free port. getsockname tells which one it was, so it has to
    // follow bind.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot bind the test's UDP socket");
    port_ = ntohs(address.sin_port);
  }
  ~UdpPeer() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  int Port() const { return port_; }

  void Send(int port, std::string_view text) const {
    const sockaddr_in to = Loopback(port);
    ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  // The next datagram; nothing when none came within the time-out.
  std::optional<std::string> Receive(std::chrono::milliseconds timeout) const {
    pollfd waiting{fd_, POLLIN, 0};
    // poll gives 0 on a time-out and -1 on an error; both count as nothing received.
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    // Larger than the biggest UDP payload over IPv4 (65507 bytes), so nothing is cut off. An empty
    // datagram comes back as an empty string, which differs from nullopt.
    std::string datagram(65536, '\0');
    const ssize_t size = ::recv(fd_, datagram.data(), datagram.size(), 0);
    if (size < 0) return std::nullopt;
    datagram.resize(static_cast<std::size_t>(size));
    return datagram;
  }

 private:
  static sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
  }

  int fd_;
  int port_ = 0;
};

// tessivar-msgd on any free port of 127.0.0.1.
class MessageServer : public testsupport::MessageServerProcess {
 public:
  explicit MessageServer(std::vector<std::string> arguments)
      : MessageServerProcess(TESSIVAR_MSGD_PROGRAM, std::move(arguments)) {}
};

struct Exchange {
  std::string sent;
  std::optional<std::string> answer;  // nothing: no answer at all
  std::string logged;                 // the datagram as its log line shows it
};

// Sends each datagram followed by a login: the first answer that comes back is
// the datagram's own, or the login's when the datagram is not answered. An
// answer where none belongs leaves one answer too many at the end. Each
// datagram is one log line naming the sender.
void ExpectExchanges(MessageServer& server, const std::vector<Exchange>& exchanges) {
  // A new socket for this call, so no answer from an earlier table can be waiting in it.
  const UdpPeer client;
  const std::string sender = "127.0.0.1:" + std::to_string(client.Port()) + " ";
  for (const Exchange& exchange : exchanges) {
    SCOPED_TRACE(exchange.logged);
    client.Send(server.Port(), exchange.sent);
    // For a datagram without an answer, this login's $ok$ shows that the server has gone past it,
    // with no need to wait for a time-out.
    client.Send(server.Port(), kLogin);
    if (exchange.answer) {
      // The 30 s are an upper bound: poll returns as soon as a datagram is there.
      EXPECT_EQ(client.Receive(30s), exchange.answer);
    }
    EXPECT_EQ(client.Receive(30s), "$ok$");
    EXPECT_EQ(server.ReadLogLine(), sender + exchange.logged);
    EXPECT_EQ(server.ReadLogLine(), sender + kLogin);
  }
  // Unlike the waits above, this one lasts its full 200 ms whenever the test passes.
  EXPECT_EQ(client.Receive(200ms), std::nullopt);
}

TEST(MsgdTest, AnswersTheClientsMessagesAndLogsEveryDatagramAsOneLine) {
  MessageServer server({"--news-version", "12", "--news", kGbkNews});
  // The text has 23 characters with the six digits at index 16 to 21, so substr(20, 23 - 21) at
  // the end of this test takes the last two, "12".
  const std::string announced = "$NEW_MSG_VERSION000012$";
  // Line breaks, other control characters, the backslash and the bytes above ASCII are expected in
  // the log as \x and two hex digits. Escaping the backslash too keeps a real escape apart from a
  // datagram that contains the same characters.
  ExpectExchanges(server, {
                              {kLogin, "$ok$", kLogin},
                              {"$query_news$", announced, "$query_news$"},
                              {"$query_get_news$", std::string("$") + kGbkNews, "$query_get_news$"},
                              {"#$%s-b1#", std::nullopt, "#$%s-b1#"},
                              {"#$%s-\xb3\xbf#", std::nullopt, "#$%s-\\xb3\\xbf#"},
                              {"#$%s-#", std::nullopt, "#$%s-#"},
                              {"$logout$", std::nullopt, "$logout$"},
                              {"one\ntwo\r\x01\x7f\\\xff", std::nullopt,
                               "one\\x0atwo\\x0d\\x01\\x7f\\x5c\\xff"},
                          });
  // The client drops 20 characters in front and one behind and reads the rest.
  EXPECT_EQ(announced.substr(20, announced.size() - 21), "12");
}

TEST(MsgdTest, WithoutANewsVersionAnnouncesNothingAndTheNewsIsEmpty) {
  MessageServer server({});
  // A missing version silences the first query, but the second still gets its leading "$" with
  // nothing after it.
  ExpectExchanges(server, {
                              {"$query_news$", std::nullopt, "$query_news$"},
                              {"$query_get_news$", "$", "$query_get_news$"},
                          });
}

TEST(MsgdTest, StopsCleanlyOnSigtermAndSigint) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    MessageServer server({});
    const testsupport::ChildProcess::Ended ended = server.Stop(signal);
    EXPECT_EQ(ended.exitCode, 0) << ended.errors;
  }
}

TEST(MsgdTest, FailuresEndWithAMessageAndTheirExitCode) {
  // Holds its port until the test ends, so the server's bind to the same port must fail.
  const UdpPeer taken;
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  // Exit code 1 is expected where the arguments are fine but the work fails, 2 where the arguments
  // themselves are refused.
  const Case cases[] = {
      {{"--port", std::to_string(taken.Port())},
       1,
       "cannot bind 127.0.0.1 port " + std::to_string(taken.Port())},
      {{"--port", "65536"}, 2, "--port wants a number from 0 to 65535"},
      {{"--news-version", "-1"}, 2, "--news-version wants a number"},
      {{"--news-version", "new"}, 2, "--news-version wants a number"},
      {{"--news", std::string(254, 'n')}, 2, "--news is 254 bytes"},
      {{"--news"}, 2, "--news wants a value"},
      {{"--host="}, 2, "--host wants an address"},
      {{"--verbose"}, 2, "unknown option \"--verbose\""},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.message);
    const testsupport::ChildProcess::Ended run =
        testsupport::RunProgram(TESSIVAR_MSGD_PROGRAM, {.arguments = failure.arguments});
    EXPECT_EQ(run.exitCode, failure.exitCode) << run.errors;
    EXPECT_NE(run.errors.find(failure.message), std::string::npos) << run.errors;
    // A failure is told on the error stream alone.
    EXPECT_EQ(run.output, "");
  }
  // Help that was asked for is a success: it goes to the output stream with exit code 0.
  const testsupport::ChildProcess::Ended help =
      testsupport::RunProgram(TESSIVAR_MSGD_PROGRAM, {.arguments = {"--help"}});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: tessivar-msgd")) << help.output;
}

}  // namespace

}  // namespace tessivar
