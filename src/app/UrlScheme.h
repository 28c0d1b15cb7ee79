#pragma once

#include <string_view>

namespace tessivar {

// True when `url` starts with "https://", the scheme in any case.
bool IsHttpsUrl(std::string_view url);

// True when `from` is an https URL and `to` names a place that is not (plain
// http, or no scheme, which the transfer library takes as http); schemes in
// any case. Such a step, once taken, would leave every later request open to
// anyone on the path. An empty `to` is no place and never leaves.
bool LeavesHttps(std::string_view from, std::string_view to);

}  // namespace tessivar
