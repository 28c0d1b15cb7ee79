#pragma once

#include <string>

namespace platform {

// What the exception being handled says, for the log: its what() when it is a
// std::exception, otherwise a note that it is of another kind. Only inside a
// catch block.
std::string CurrentExceptionText();

}  // namespace platform
