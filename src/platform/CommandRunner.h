#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// Runs a program (looked up on PATH when the name has no "/") with the given
// arguments, its output discarded, and waits for it. True only when it ended
// by itself with exit code 0 within `limit`; a program still running then is
// killed.
bool RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace platform
