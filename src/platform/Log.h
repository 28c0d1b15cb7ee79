#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace platform {

// The program's one log. Every layer writes through it: the Qt-free code with
// Log() below, the Qt code through its logging categories, whose messages the
// process entry routes here. A message is one line on standard error and, when
// TESSIVAR_LOG_FILE names a file, in that file too.

enum class LogLevel { Debug, Info, Warning, Error };

// The level TESSIVAR_LOG names: "debug", "info" or "warning", in any case.
std::optional<LogLevel> LogLevelNamed(std::string_view name);
std::string_view LogLevelName(LogLevel level);

// The least level written: Warning unless TESSIVAR_LOG names another.
LogLevel LogThreshold();
inline bool LogEnabled(LogLevel level) {
  return level >= LogThreshold();
}

// Decides, in place of the threshold, whether Log() writes a message of
// `category` at `level`. The Qt program installs one that asks Qt's logging
// rules (ui/LogRouting.h), which follow TESSIVAR_LOG unless QT_LOGGING_RULES
// or Qt's logging files say otherwise; without one (the tools) the threshold
// alone decides. Called on any thread.
using LogCategoryFilter = bool (*)(LogLevel level, std::string_view category);
// Installs `filter`; nullptr puts the threshold back.
void SetLogCategoryFilter(LogCategoryFilter filter);

// Writes the message when the category filter, or without one the threshold,
// lets it through. Any thread. The category is one of platform/LogCategories.h.
void Log(LogLevel level, std::string_view category, std::string_view text);
inline void LogDebug(std::string_view category, std::string_view text) {
  Log(LogLevel::Debug, category, text);
}
inline void LogInfo(std::string_view category, std::string_view text) {
  Log(LogLevel::Info, category, text);
}
inline void LogWarning(std::string_view category, std::string_view text) {
  Log(LogLevel::Warning, category, text);
}

// Writes the message whatever the threshold: for messages a filter of their
// own has let through already (Qt's logging categories).
void WriteLog(LogLevel level, std::string_view category, std::string_view text);

// Takes every written message instead of standard error and the log file; an
// empty writer puts those back. Messages reach the writer one at a time.
using LogWriter =
    std::function<void(LogLevel level, std::string_view category, std::string_view text)>;
void SetLogWriter(LogWriter writer);

// Reads TESSIVAR_LOG and TESSIVAR_LOG_FILE again. The first message reads
// them by itself; a value that is no level, or a file that cannot be opened,
// is reported on standard error once per reading.
void ConfigureLogFromEnvironment();

}  // namespace platform
