/*
 * Answers a lone --version with one line: the tool's name and the version text.
 */
#include "common/ToolVersion.h"

namespace tessivar {

bool AnswerVersion(std::string_view tool, int argc, char** argv, std::ostream& out) {
  if (argc != 2 || std::string_view(argv[1]) != "--version") return false;
  out << tool << " " << TESSIVAR_VERSION_TEXT << "\n";
  return true;
}

}  // namespace tessivar
