/*
 * Runs real programs through platform::RunAndWait and checks its yes-or-no answer for exit codes,
 * signals, programs that cannot be started, argument passing and the time limit.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "platform/CommandRunner.h"

namespace tessivar {

namespace {

TEST(CommandRunner, AnswersWhetherTheProgramEndedWithExitCodeZero) {
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    bool succeeds;
  } cases[] = {
      {"true", {}, true},
      {"false", {}, false},
      {"sh", {"-c", "exit 3"}, false},
      {"no-such-program-of-tessivar", {}, false},
      {"/no/such/folder/true", {}, false},
      // Killed by a signal is no exit code 0 either.
      {"sh", {"-c", "kill -TERM $$"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(platform::RunAndWait(c.program, c.arguments), c.succeeds);
  }
}

TEST(CommandRunner, PassesEachArgumentAsItIsWithNoShellBetween) {
  // The script checks its own arguments and exits with 0 only if all match; "_" fills $0, so "a b"
  // arrives as $1.
  const std::string script = R"(test "$#" = 4 && test "$1" = "a b" && test "$2" = "*" &&
                                test "$3" = '$HOME' && test "$4" = "'壁纸'")";
  EXPECT_TRUE(platform::RunAndWait("sh", {"-c", script, "_", "a b", "*", "$HOME", "'壁纸'"}));
  // Four arguments again, but $1 is "a", so the script does notice a split.
  EXPECT_FALSE(platform::RunAndWait("sh", {"-c", script, "_", "a", "b", "*", "$HOME"}));
}

TEST(CommandRunner, AProgramStillRunningAtTheLimitIsKilledAndAnswersFalse) {
  EXPECT_FALSE(platform::RunAndWait("sleep", {"5"}, std::chrono::milliseconds(200)));
  // Killed and reaped: no child of ours is left, running or ended.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  // ECHILD means no child exists; for one still running waitpid would have returned 0.
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace

}  // namespace tessivar
