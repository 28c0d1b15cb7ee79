#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessivar {

// The message server as a deployment setting names it.
struct MessageServer {
  std::string host;
  std::uint16_t port = 7539;
};

// "host" or "host:port"; a port that is not a number from 1 to 65535 gives 7539.
MessageServer ParseMessageServer(std::string_view setting);

// The built-in address of the directory file on the given content host
// ("host" or "host:port").
std::string DirectoryUrlForHost(std::string_view contentHost);

}  // namespace tessivar
