#pragma once

#include <ostream>

namespace tessivar {

// What `tessivar --help` prints: the program, its options, the environment
// variables it reads and where it keeps its files.
void PrintProgramHelp(std::ostream& out);

}  // namespace tessivar
