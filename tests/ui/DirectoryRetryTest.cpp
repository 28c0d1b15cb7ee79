/*
 * Checks the sequence of waits a DirectoryRetry hands out: a table of first and longest pauses is
 * run through Pauses and compared as whole lists, then a long run shows that the cap holds.
 */
#include "ui/DirectoryRetry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tessivar {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Takes the retry by value, so NextPause advances a copy and the const table entry stays as it
// was.
std::vector<milliseconds> Pauses(DirectoryRetry retry, int count) {
  std::vector<milliseconds> pauses;
  pauses.reserve(static_cast<std::size_t>(count));
  for (int n = 0; n < count; ++n) pauses.push_back(retry.NextPause());
  return pauses;
}

TEST(DirectoryRetryTest, PausesDoubleFromTheFirstUpToTheLongestAndStayThere) {
  const struct {
    const char* name;
    DirectoryRetry retry;
    std::vector<milliseconds> pauses;
  } cases[] = {
      {"the program's own",
       DirectoryRetry(),
       {seconds(5), seconds(10), seconds(20), seconds(40), seconds(80), seconds(160), seconds(300),
        seconds(300), seconds(300)}},
      {"a longest pause met exactly",
       DirectoryRetry(seconds(5), seconds(40)),
       {seconds(5), seconds(10), seconds(20), seconds(40), seconds(40)}},
      {"a first pause above the longest",
       DirectoryRetry(seconds(400), seconds(300)),
       {seconds(300), seconds(300)}},
      {"a short first pause",
       DirectoryRetry(milliseconds(20)),
       {milliseconds(20), milliseconds(40)}},
  };
  // The length of the expected list sets how many pauses are drawn. In the first row 160 s would
  // double to 320 s but is held at 300 s, and the repeats show it stays there.
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(Pauses(each.retry, static_cast<int>(each.pauses.size())), each.pauses);
  }
}

// However long the server stays down, the pause never grows past the longest.
TEST(DirectoryRetryTest, AServerDownForDaysIsStillAskedEveryFiveMinutes) {
  DirectoryRetry retry;
  // Uncapped, 5000 ms would overflow a signed 64-bit count after 51 doublings, so this many calls
  // would expose it.
  for (int n = 0; n < 10000; ++n) retry.NextPause();
  EXPECT_EQ(retry.NextPause(), DirectoryRetry::kLongestPause);
}

}  // namespace

}  // namespace tessivar
