#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "MsgdOptions.h"

namespace tessivar {

// What the server sends back to one datagram from the client; nothing for a
// datagram that gets no answer (heartbeat, logout, anything unknown).
std::optional<std::string> AnswerTo(std::string_view datagram, const MsgdOptions& options);

}  // namespace tessivar
