#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"
#include "support/EnvironmentVariable.h"

namespace tessivar {

namespace testsupport {

// Sets TESSIVAR_LOG and TESSIVAR_LOG_FILE (nullopt: unset) and has the log
// read them again; puts back the values it found, and the log's reading of
// them, when it goes.
class LogEnvironment {
 public:
  LogEnvironment(const std::optional<std::string>& level,
                 const std::optional<std::string>& file = std::nullopt)
      : oldLevel_(EnvironmentVariable("TESSIVAR_LOG")),
        oldFile_(EnvironmentVariable("TESSIVAR_LOG_FILE")) {
    SetEnvironmentVariable("TESSIVAR_LOG", level);
    SetEnvironmentVariable("TESSIVAR_LOG_FILE", file);
    platform::ConfigureLogFromEnvironment();
  }
  ~LogEnvironment() {
    SetEnvironmentVariable("TESSIVAR_LOG", oldLevel_);
    SetEnvironmentVariable("TESSIVAR_LOG_FILE", oldFile_);
    platform::ConfigureLogFromEnvironment();
  }
  LogEnvironment(const LogEnvironment&) = delete;
  LogEnvironment& operator=(const LogEnvironment&) = delete;

 private:
  const std::optional<std::string> oldLevel_;
  const std::optional<std::string> oldFile_;
};

// The log at the level TESSIVAR_LOG `level` names (nullopt: unset, the
// default), every message it writes kept here instead of on standard error.
class LogCapture {
 public:
  struct Entry {
    platform::LogLevel level;
    std::string category;
    std::string text;
  };

  explicit LogCapture(const std::optional<std::string>& level) : environment_(level) {
    platform::SetLogWriter(
        [this](platform::LogLevel level, std::string_view category, std::string_view text) {
          std::lock_guard lock(mutex_);
          entries_.push_back({level, std::string(category), std::string(text)});
        });
  }
  ~LogCapture() { platform::SetLogWriter({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Entry> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

  // The first message whose text holds `part`.
  std::optional<Entry> Find(std::string_view part) const {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_)
      if (entry.text.find(part) != std::string::npos) return entry;
    return std::nullopt;
  }

 private:
  LogEnvironment environment_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace testsupport

}  // namespace tessivar
