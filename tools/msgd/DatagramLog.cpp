/*
 * Writes one datagram as one printable log line.
 */
#include "DatagramLog.h"

namespace tessivar {

std::string DatagramLogLine(std::string_view sender, std::string_view datagram) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line(sender);
  line += ' ';
  for (const char c : datagram) {
    const auto byte = static_cast<unsigned char>(c);
    // A newline (0x0A) comes out as \x0a. The backslash is escaped too, so a literal "\x0a" in a
    // datagram stays distinguishable.
    if (byte < 0x20 || byte >= 0x7f || c == '\\') {
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 0x0F];
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace tessivar
