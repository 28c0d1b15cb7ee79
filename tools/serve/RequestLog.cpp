#include "RequestLog.h"

#include <time.h>

#include <string>

namespace tessivar {

namespace {

// Paths arrive percent-decoded and user agents from the client: control
// bytes are shown escaped so that no request can forge a log line.
std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '"' || c == '\\') {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string LocalTime(std::chrono::system_clock::time_point time) {
  const time_t seconds = std::chrono::system_clock::to_time_t(time);
  tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const std::size_t length = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, length);
}

}  // namespace

void RequestLog::Write(std::chrono::system_clock::time_point time, std::string_view method,
                       std::string_view path, int status, std::string_view userAgent) {
  const std::string line = LocalTime(time) + " " + Printable(method) + " \"" + Printable(path) +
                           "\" " + std::to_string(status) + " \"" + Printable(userAgent) + "\"\n";
  std::lock_guard lock(mutex_);
  out_ << line << std::flush;
}

}  // namespace tessivar
