/*
 * Tests heartbeat pacing against a hand-set tick count, first on HeartbeatPump alone and then
 * through a window's idle handling. The window fixture shares the clock `now` and the list `sent`
 * with its hooks, so a test moves time, runs the idles and reads what was sent. StartWindow
 * installs the hooks before showing the window, and its idles start the first period.
 */
#include <cstdint>

#include "MainFormTestSupport.h"
#include "ui/HeartbeatPump.h"

namespace tessivar {

namespace {

using uitest::MainFormTest;
using uitest::RunIdles;

TEST(HeartbeatPumpTest, PacesHeartbeatsMoreThanTenSecondsApartAcrossTheTickWrap) {
  // The last two starts make the 32-bit count wrap: from 0xFFFFFFFF, adding 10001 gives 10000,
  // though 10001 ticks have passed.
  for (const std::uint32_t start : {0u, 123456u, 0xFFFFFFFFu - 15000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(start);
    std::uint32_t now = start;
    HeartbeatPump pump([&] { return now; });
    EXPECT_FALSE(pump.Due());  // arms
    now = start + 10000;
    EXPECT_FALSE(pump.Due());
    now = start + 10001;
    // A true answer starts a new period: 20001 is just 10000 ticks after this one, and 20002 is
    // the first that exceeds it.
    EXPECT_TRUE(pump.Due());
    EXPECT_FALSE(pump.Due());
    now = start + 20001;
    EXPECT_FALSE(pump.Due());
    now = start + 20002;
    EXPECT_TRUE(pump.Due());
  }
}

TEST(HeartbeatPumpTest, TextCarriesTheLiteralPercentSAndTheOpenBlock) {
  EXPECT_EQ(HeartbeatText(""), "#$%s-#");
  EXPECT_EQ(HeartbeatText("风景"), "#$%s-风景#");
}

class WindowHeartbeatTest : public MainFormTest {
 protected:
  WindowHeartbeatTest() {
    CurrentMainFormSystem().tickCount = [this] { return now; };
  }

  std::unique_ptr<TFormMain> StartWindow(bool withMessageClient) {
    auto window = MakeWindow();
    if (withMessageClient) {
      window->workers.startMessageClient = [this, &window = *window] {
        return SilentMessageClient(window);
      };
    }
    window->workers.sendHeartbeat = [this](const std::string& text) { sent.push_back(text); };
    window->show();
    EXPECT_TRUE(RunIdles());
    return window;
  }

  // Starts 5000 ticks below the top, so the first step of 10000 wraps to 4999.
  std::uint32_t now = 0xFFFFFFFFu - 5000u;
  std::vector<std::string> sent;
};

TEST_F(WindowHeartbeatTest, IdleSendsOneHeartbeatPerPeriodWithTheOpenBlock) {
  const auto window = StartWindow(true);
  now += 10000;
  ASSERT_TRUE(RunIdles());
  EXPECT_TRUE(sent.empty());
  now += 1;  // across the wrap of the tick count
  ASSERT_TRUE(RunIdles());
  EXPECT_EQ(sent, std::vector<std::string>{"#$%s-#"});
  Probe(*window).SetSelectedBlock("风景");
  Probe(*window).SetSelectedCategory("山");
  // The clock stands still here: choosing a block sends nothing by itself, and its name appears in
  // the next heartbeat due.
  ASSERT_TRUE(RunIdles(4));
  EXPECT_EQ(sent.size(), 1u);
  now += 10001;
  ASSERT_TRUE(RunIdles(4));
  EXPECT_EQ(sent, (std::vector<std::string>{"#$%s-#", "#$%s-风景#"}));
}

TEST_F(WindowHeartbeatTest, NoMessageClientMeansNoHeartbeat) {
  const auto window = StartWindow(false);
  // Well past one period, so the silence comes from the absent client and not from the pacing.
  now += 60000;
  ASSERT_TRUE(RunIdles());
  EXPECT_TRUE(sent.empty());
}

}  // namespace

}  // namespace tessivar
