#include "support/EnvironmentVariable.h"

#include <stdlib.h>

namespace tessivar {

namespace testsupport {

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = ::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void SetEnvironmentVariable(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);  // NOLINT(concurrency-mt-unsafe): no other thread runs
  else
    ::unsetenv(name);  // NOLINT(concurrency-mt-unsafe): no other thread runs
}

}  // namespace testsupport

}  // namespace tessivar
