/*
 * Builds the login datagram and takes the version number or the news text out of the server's
 * replies.
 */
#include "net/MessageTexts.h"

#include <charconv>
#include <cstdio>

#include "app/Version.h"

namespace tessivar {

namespace {

// "$NEW_MSG_VERSION" and the four characters that follow it.
constexpr std::size_t kVersionPrefixLength = 20;

}  // namespace

std::string LoginMessage() {
  char text[64];
  std::snprintf(text, sizeof text, "$1%s$2%s$3%d$d", "login", "mirvale",
                static_cast<int>(AppVersion));
  return text;
}

std::optional<int> AnnouncedNewsVersion(std::string_view reply) {
  // Up to 21 characters leave no digit, and the subtraction below must not wrap. A 24-character
  // reply leaves three, so "105" there gives 105.
  if (reply.size() <= kVersionPrefixLength + 1) return std::nullopt;
  const std::string_view digits =
      reply.substr(kVersionPrefixLength, reply.size() - kVersionPrefixLength - 1);
  int version = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
  // A number followed by anything else, such as "12x", is refused, as is one too large for int.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return version;
}

std::string NewsText(std::string_view reply) {
  return std::string(reply.empty() ? reply : reply.substr(1));
}

}  // namespace tessivar
