#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// The log line of one datagram, without its "\n": the sender, a space and the
// datagram with every byte below 0x20, from 0x7f up and the backslash written
// as \xNN, so that one datagram is always one line of plain ASCII.
std::string DatagramLogLine(std::string_view sender, std::string_view datagram);

}  // namespace tessivar
