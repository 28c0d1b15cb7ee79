#pragma once

#include <string>
#include <string_view>

#include "platform/Log.h"

namespace platform {

// A message as one line of the log, newline included: local time to the
// millisecond, level, category and text. Control bytes and backslashes in the
// category and text are written as \xNN, so a text from outside (a URL, a
// server's name) can neither break the line nor fake another one.
std::string FormatLogLine(LogLevel level, std::string_view category, std::string_view text);

}  // namespace platform
