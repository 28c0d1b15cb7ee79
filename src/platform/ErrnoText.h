#pragma once

#include <string>

namespace platform {

// What the system says about the errno value `error` ("No such file or
// directory"), the text strerror gives, but safe to ask from any thread.
std::string ErrnoText(int error);

}  // namespace platform
