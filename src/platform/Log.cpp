/*
 * Filters log messages and hands the accepted ones, one at a time, to an installed writer or else
 * to standard error and the log file. Log asks the category filter, or the threshold when there is
 * none, and WriteLog then writes under the mutex of the shared LogState. State reads the
 * environment on first use; ConfigureLogFromEnvironment starts from Instance instead, to tell a
 * first reading from a repeated one.
 */
#include "platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "platform/LogCategories.h"
#include "platform/LogLine.h"
#include "platform/StandardLogWriter.h"

namespace platform {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The atomics let Log decide without the mutex, which guards the writer and the standard writer.
struct LogState {
  std::mutex mutex;
  std::atomic<LogLevel> threshold{LogLevel::Warning};
  std::atomic<LogCategoryFilter> filter{nullptr};
  LogWriter writer;
  StandardLogWriter standard;

  // The caller holds the mutex.
  void ReadEnvironment() {
    // Opened first, so that the warning about a bad level below reaches the file too.
    standard.OpenFile(EnvironmentValue("TESSIVAR_LOG_FILE"));
    const std::string level = EnvironmentValue("TESSIVAR_LOG");
    const std::optional<LogLevel> named = LogLevelNamed(level);
    threshold = named.value_or(LogLevel::Warning);
    // Goes straight to the standard writer, since WriteLog would lock the mutex already held here.
    if (!level.empty() && !named)
      standard.Write(FormatLogLine(
          LogLevel::Warning, kLoggingLog,
          "TESSIVAR_LOG=" + level + " is no level (debug, info or warning): warnings only"));
  }
};

// Reads the environment at the first use of the log; true when this call did.
bool ReadEnvironmentOnce(LogState& state) {
  static std::once_flag read;
  bool readNow = false;
  // Threads arriving during the reading wait here, so none goes on with the default threshold.
  std::call_once(read, [&] {
    std::lock_guard lock(state.mutex);
    state.ReadEnvironment();
    readNow = true;
  });
  return readNow;
}

// Never destroyed: a worker may still log while the process ends.
LogState& Instance() {
  static LogState* const state = new LogState;
  return *state;
}

// The log, with the environment read.
LogState& State() {
  LogState& state = Instance();
  ReadEnvironmentOnce(state);
  return state;
}

}  // namespace

std::optional<LogLevel> LogLevelNamed(std::string_view name) {
  std::string lower(name);
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "debug") return LogLevel::Debug;
  if (lower == "info") return LogLevel::Info;
  if (lower == "warning") return LogLevel::Warning;
  return std::nullopt;
}

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Warning:
      return "WARNING";
    case LogLevel::Error:
      break;
  }
  return "ERROR";
}

LogLevel LogThreshold() {
  return State().threshold;
}

void SetLogCategoryFilter(LogCategoryFilter filter) {
  State().filter = filter;
}

void Log(LogLevel level, std::string_view category, std::string_view text) {
  // Copied once, so that a filter removed by another thread between the test and the call cannot
  // become a null call.
  const LogCategoryFilter filter = State().filter;
  if (filter ? filter(level, category) : LogEnabled(level)) WriteLog(level, category, text);
}

void WriteLog(LogLevel level, std::string_view category, std::string_view text) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // The writer runs with the mutex held, so it must not log or set a writer itself.
  if (state.writer)
    state.writer(level, category, text);
  else
    state.standard.Write(FormatLogLine(level, category, text));
}

void SetLogWriter(LogWriter writer) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.writer = std::move(writer);
}

void ConfigureLogFromEnvironment() {
  LogState& state = Instance();
  if (ReadEnvironmentOnce(state)) return;  // a first use has just read it
  std::lock_guard lock(state.mutex);
  state.ReadEnvironment();
}

}  // namespace platform
