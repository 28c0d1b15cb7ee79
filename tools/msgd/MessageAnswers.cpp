#include "MessageAnswers.h"

namespace tessivar {

namespace {

constexpr std::string_view kLoginStart = "$1login$2";
constexpr std::string_view kNewsPoll = "$query_news$";
constexpr std::string_view kNewsFetch = "$query_get_news$";

constexpr std::string_view kLoginAnswer = "$ok$";
// The client drops the first 20 characters and the last one and reads the
// rest as the version.
constexpr std::string_view kNewsVersionStart = "$NEW_MSG_VERSION0000";
constexpr std::string_view kNewsVersionEnd = "$";
// The client drops the first character of the news answer.
constexpr std::string_view kNewsTextStart = "$";

}  // namespace

std::optional<std::string> AnswerTo(std::string_view datagram, const MsgdOptions& options) {
  if (datagram.starts_with(kLoginStart)) return std::string(kLoginAnswer);
  if (datagram == kNewsPoll) {
    if (options.newsVersion <= 0) return std::nullopt;
    return std::string(kNewsVersionStart) + std::to_string(options.newsVersion) +
           std::string(kNewsVersionEnd);
  }
  if (datagram == kNewsFetch) return std::string(kNewsTextStart) + options.newsText;
  return std::nullopt;
}

}  // namespace tessivar
