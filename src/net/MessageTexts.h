#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessivar {

// The datagrams the message client exchanges with the message server, byte
// for byte as the server expects them.

// "$1login$2mirvale$3<AppVersion>$d".
std::string LoginMessage();

inline constexpr std::string_view kNewsPollMessage = "$query_news$";
inline constexpr std::string_view kNewsFetchMessage = "$query_get_news$";
inline constexpr std::string_view kLogoutMessage = "$logout$";

// The news version a reply to the news poll announces: the reply without its
// first 20 characters ("$NEW_MSG_VERSION" and four more) and its closing
// character, read as a decimal integer. Nothing when no number is left.
std::optional<int> AnnouncedNewsVersion(std::string_view reply);

// The news text of a reply to the news fetch: all but its first character.
std::string NewsText(std::string_view reply);

}  // namespace tessivar
