#pragma once

#include <ostream>
#include <string_view>

namespace tessivar {

// When the command line is exactly "--version": prints "TOOL VERSION" (the
// project's version) to `out` and answers true. Otherwise prints nothing and
// answers false.
bool AnswerVersion(std::string_view tool, int argc, char** argv, std::ostream& out);

}  // namespace tessivar
