#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/Thread.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using platform::LogLevel;
using testsupport::LogCapture;
using testsupport::LogEnvironment;
using testsupport::TempFolder;

// time, level, category, text: "2026-01-31 23:59:58.123 WARNING tessivar.sync: text".
const std::regex kLogLine(
    R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (DEBUG|INFO|WARNING|ERROR) [^ ]+: .*)");

// Newlines are dropped, and a final one adds no empty entry: "a\nb\n" gives two lines. An empty
// line in the middle is kept, so the size is the true line count.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The search resumes one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Ends by throwing: what it says must reach the log.
class ThrowingWorker : public platform::Thread {
 public:
  // The test keeps this worker on its stack, so the object must not delete itself when its thread
  // ends.
  ThrowingWorker() : platform::Thread(/*freeOnTerminate=*/false) {}

 protected:
  void Execute() override { throw std::runtime_error("the disk went away"); }
};

// Lets only the sync messages of debug level through.
bool OnlySyncDebug(LogLevel level, std::string_view category) {
  return level == LogLevel::Debug && category == platform::kSyncLog;
}

}  // namespace

// Only letter case is forgiven: no trimming, no short forms, no numbers. "error" is refused
// although lines can carry ERROR, so the threshold cannot be raised above warning.
TEST(LogLevel, IsNamedByTheThreeLevelsInAnyCaseAndNothingElse) {
  const struct {
    const char* name;
    std::optional<LogLevel> level;
  } cases[] = {
      {"debug", LogLevel::Debug}, {"INFO", LogLevel::Info}, {"Warning", LogLevel::Warning},
      {"", std::nullopt},         {"warn", std::nullopt},   {"error", std::nullopt},
      {" info", std::nullopt},    {"info ", std::nullopt},  {"verbose", std::nullopt},
      {"2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::LogLevelNamed(c.name), c.level) << c.name;
}

// The setting is a threshold: a level lets itself and the more severe ones through. Unset, empty
// and unknown values behave like "warning", and so does "off", which therefore does not silence
// the log.
TEST(LogLevel, TessivarLogDecidesWhichMessagesAreWritten) {
  const struct {
    std::optional<std::string> setting;
    bool debug, info, warning;
  } cases[] = {
      {std::nullopt, false, false, true}, {"", false, false, true},
      {"warning", false, false, true},    {"info", false, true, true},
      {"debug", true, true, true},        {"DEBUG", true, true, true},
      {"loud", false, false, true},       {"off", false, false, true},
  };
  for (const auto& c : cases) {
    const std::string name = c.setting.value_or("(unset)");
    // Built anew for each row, before the first message, because it carries the row's setting.
    LogCapture log(c.setting);
    platform::LogDebug("test", "debug");
    platform::LogInfo("test", "info");
    platform::LogWarning("test", "warning");
    EXPECT_EQ(log.Find("debug").has_value(), c.debug) << name;
    EXPECT_EQ(log.Find("info").has_value(), c.info) << name;
    EXPECT_EQ(log.Find("warning").has_value(), c.warning) << name;
  }
}

TEST(LogCategoryFilter, DecidesInPlaceOfTheThresholdUntilItIsRemoved) {
  LogCapture log(std::string("info"));
  platform::SetLogCategoryFilter(OnlySyncDebug);
  platform::LogDebug(platform::kSyncLog, "sync debug");
  platform::LogDebug(platform::kNetLog, "net debug");
  platform::LogInfo(platform::kSyncLog, "sync info");
  platform::SetLogCategoryFilter(nullptr);
  platform::LogDebug(platform::kSyncLog, "debug with the threshold");
  platform::LogInfo(platform::kSyncLog, "info with the threshold");
  EXPECT_TRUE(log.Find("sync debug").has_value());
  EXPECT_FALSE(log.Find("net debug").has_value());
  EXPECT_FALSE(log.Find("sync info").has_value());
  EXPECT_FALSE(log.Find("debug with the threshold").has_value());
  EXPECT_TRUE(log.Find("info with the threshold").has_value());
}

// Two messages are written so that a complaint repeated per message would be counted twice. Both
// must still appear, since a bad value falls back to the warning level.
TEST(LogLevel, AValueThatIsNoLevelIsReportedOnceOnStandardError) {
  testing::internal::CaptureStderr();
  {
    LogEnvironment environment(std::string("chatty"));
    platform::LogWarning("test", "first");
    platform::LogWarning("test", "second");
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(said, "TESSIVAR_LOG=chatty"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "test: first"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "test: second"), 1u) << said;
}

TEST(LogFile, TakesEveryLineAppendedAfterWhatTheFileHeld) {
  TempFolder folder;
  const std::string file = folder / "tessivar.log";
  testsupport::WriteFileBytes(file, "an earlier run\n");
  testing::internal::CaptureStderr();
  {
    LogEnvironment environment(std::string("info"), file);
    platform::LogInfo(platform::kNetLog, "download of http://127.0.0.1/a failed");
    // A text from outside cannot start a line of its own.
    platform::LogWarning(platform::kCatalogueLog, "name a\nWARNING forged: x refused");
    platform::LogDebug("test", "below the level");
  }
  const std::string said = testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = LinesOf(testsupport::ReadFileBytes(file));
  ASSERT_EQ(lines.size(), 3u) << testsupport::ReadFileBytes(file);
  EXPECT_EQ(lines[0], "an earlier run");
  EXPECT_TRUE(std::regex_match(lines[1], kLogLine)) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(" INFO tessivar.net: download of http://127.0.0.1/a failed"))
      << lines[1];
  EXPECT_TRUE(
      lines[2].ends_with(" WARNING tessivar.catalogue: name a\\x0AWARNING forged: x refused"))
      << lines[2];
  // Standard error has the same lines.
  EXPECT_EQ(LinesOf(said), std::vector<std::string>(lines.begin() + 1, lines.end())) << said;
}

// The parent folder is missing, so opening fails. The last check shows that logging does not
// create the path either.
TEST(LogFile, ThatCannotBeOpenedIsReportedOnceAndStandardErrorStillHasEveryLine) {
  TempFolder folder;
  const std::string file = folder / "no-such-folder/tessivar.log";
  testing::internal::CaptureStderr();
  {
    LogEnvironment environment(std::nullopt, file);
    platform::LogWarning("test", "first");
    platform::LogWarning("test", "second");
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(said, "cannot open the log file " + file), 1u) << said;
  EXPECT_EQ(Occurrences(said, "test: first"), 1u) << said;
  EXPECT_EQ(Occurrences(said, "test: second"), 1u) << said;
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(LogFile, LinesOfManyThreadsAtOnceStayWhole) {
  TempFolder folder;
  const std::string file = folder / "tessivar.log";
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 200;
  testing::internal::CaptureStderr();
  {
    LogEnvironment environment(std::nullopt, file);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < kLinesEach; ++i)
          platform::LogWarning("thread" + std::to_string(t),
                               std::string(100, static_cast<char>('a' + t)));
      });
    for (std::thread& thread : threads) thread.join();
  }
  testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = LinesOf(testsupport::ReadFileBytes(file));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesEach));
  for (const std::string& line : lines) {
    ASSERT_TRUE(std::regex_match(line, kLogLine)) << line;
    const char letter = line.back();
    EXPECT_TRUE(line.ends_with(": " + std::string(100, letter))) << line;
  }
}

TEST(WorkerLog, NamesTheWorkerAtItsStartAndEndAndSaysWhatEndedIt) {
  LogCapture log(std::string("debug"));
  {
    ThrowingWorker worker;
    worker.Start();
    worker.WaitFor();
  }
  const auto started = log.Find("ThrowingWorker started");
  const auto failed = log.Find("the disk went away");
  const auto ended = log.Find("ThrowingWorker ended");
  ASSERT_TRUE(started && failed && ended);
  EXPECT_EQ(started->level, LogLevel::Debug);
  EXPECT_EQ(started->category, platform::kThreadLog);
  EXPECT_EQ(failed->level, LogLevel::Warning);
  EXPECT_NE(failed->text.find("ThrowingWorker"), std::string::npos) << failed->text;
  EXPECT_EQ(ended->level, LogLevel::Debug);
}

}  // namespace tessivar
