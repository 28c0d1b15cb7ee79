// The real window with the real workers, wired as the program wires them,
// against the message server of the demos: what the server's log shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "MainFormTestSupport.h"
#include "platform/IniFile.h"
#include "support/MessageServerProcess.h"
#include "ui/RealWorkers.h"

namespace tessivar {

namespace {

// "欢迎" in the content's code page, as the server hands it on.
constexpr const char* kNews = "\xBB\xB6\xD3\xAD";

class MessageChainTest : public uitest::MainFormTest {
 protected:
  MessageChainTest() {
    CurrentMainFormSystem().tickCount = [this] { return now; };
    // Content that refuses at once: only the message client matters here.
    WriteSettings("[DDF]\nurl=http://127.0.0.1:1/ddf.txt\n");
    ServerHost = "127.0.0.1";
    ServerPort = static_cast<std::uint16_t>(server.Port());
    window = std::make_unique<TFormMain>();
    // A program named "korrin": its client's state file is the settings file.
    ConnectRealWorkers(*window, folder / "korrin");
    window->show();
    // The first idle starts the workers.
    EXPECT_TRUE(uitest::RunIdles());
  }

  // The text of the server's next log line, without its sender.
  std::optional<std::string> NextDatagram() {
    const std::optional<std::string> line = server.ReadLogLine();
    if (!line) return std::nullopt;
    return line->substr(line->find(' ') + 1);
  }

  testsupport::MessageServerProcess server{TESSIVAR_MSGD_PROGRAM,
                                           {"--news-version", "3", "--news", kNews}};
  std::uint32_t now = 1000;
  std::unique_ptr<TFormMain> window;
};

TEST_F(MessageChainTest, LoginNewsHeartbeatAndLogoutAsTheServerSeesThem) {
  EXPECT_EQ(NextDatagram(), "$1login$2mirvale$31010$d");
  EXPECT_EQ(NextDatagram(), "$query_news$");
  EXPECT_EQ(NextDatagram(), "$query_get_news$");
  EXPECT_TRUE(uitest::RunLoopUntil(
      [&] { return Probe(*window).StatusBar().Text() == QStringLiteral("欢迎"); }));
  // Stored beside the settings, which stay as they were.
  const platform::IniFile state(folder / "korrin.xn");
  EXPECT_EQ(state.ReadInteger("news_msg", "ver", 0), 3);
  EXPECT_EQ(state.ReadString("DDF", "url", ""), "http://127.0.0.1:1/ddf.txt");

  // The first heartbeat goes more than 10 s after the first idle.
  now += 10001;
  ASSERT_TRUE(uitest::RunIdles());
  EXPECT_EQ(NextDatagram(), "#$%s-#");

  // Leaving waits 100 ms by the clock: a real one again.
  CurrentMainFormSystem().tickCount = MainFormSystem::Real().tickCount;
  Probe(*window).BtnExitClick();
  EXPECT_EQ(NextDatagram(), "$logout$");
}

}  // namespace

}  // namespace tessivar
