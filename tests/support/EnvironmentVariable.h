#pragma once

#include <optional>
#include <string>

namespace tessivar {

namespace testsupport {

// The value of the environment variable `name`; nullopt when it is unset.
std::optional<std::string> EnvironmentVariable(const char* name);

// Sets the environment variable `name` to `value`, or unsets it for nullopt.
// Tests change the environment only while none of their threads runs.
void SetEnvironmentVariable(const char* name, const std::optional<std::string>& value);

}  // namespace testsupport

}  // namespace tessivar
