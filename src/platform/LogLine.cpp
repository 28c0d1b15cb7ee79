/*
 * Joins the local time, the level and the escaped category and text into one string. The closing
 * newline is added after the escaping, which leaves it the only raw line break.
 */
#include "platform/LogLine.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {
namespace {

void AppendEscaped(std::string& line, std::string_view text) {
  for (const char c : text) {
    // As a signed char, bytes from 0x80 up would be negative and pass the test below; unsigned,
    // UTF-8 text stays readable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\') {
      // Room for four characters and the terminating zero: a newline becomes \x0A.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
}

std::string LocalTimeNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // Padded to three digits, so 7 milliseconds give ".007"; it overwrites the zero that strftime
  // left.
  std::snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(milliseconds));
  return text;
}

}  // namespace

std::string FormatLogLine(LogLevel level, std::string_view category, std::string_view text) {
  std::string line = LocalTimeNow();
  line += ' ';
  line += LogLevelName(level);
  line += ' ';
  AppendEscaped(line, category);
  line += ": ";
  AppendEscaped(line, text);
  line += '\n';
  return line;
}

}  // namespace platform
