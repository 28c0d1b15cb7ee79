/*
 * Turns deployment settings into usable values: a message server's host and port, and the URL of
 * the directory file.
 */
#include "app/Deployment.h"

#include <charconv>

namespace tessivar {

MessageServer ParseMessageServer(std::string_view setting) {
  const auto colon = setting.rfind(':');
  if (colon == std::string_view::npos) return {std::string(setting)};
  MessageServer server{std::string(setting.substr(0, colon))};
  const auto portText = setting.substr(colon + 1);
  unsigned port = 0;
  const auto [end, error] =
      std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // The whole text after the last colon must be a number: "chat:80x" stops at the x and
  // "chat:70000" is out of range, so both keep host "chat" with port 7539.
  if (error == std::errc() && end == portText.data() + portText.size() && port >= 1 &&
      port <= 65535)
    server.port = static_cast<std::uint16_t>(port);
  return server;
}

std::string DirectoryUrlForHost(std::string_view contentHost) {
  return "http://" + std::string(contentHost) + "/mirvale/ddf.txt";
}

}  // namespace tessivar
