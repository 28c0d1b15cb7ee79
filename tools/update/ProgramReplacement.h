#pragma once

#include <string>

namespace tessivar {

// Puts `newFile` in place of `program` (both in the same folder). The program,
// when there is one, is first kept as `program` + ".old"; the new file is made
// runnable (mode 0755) and renamed to the program's name, which also takes it
// away under its own name so the update is not handed over again. The rename
// is the only step that touches the program: until it, the old program stays
// whole and in place. Throws std::runtime_error with the reason for any step
// that fails.
void ReplaceProgram(const std::string& program, const std::string& newFile);

}  // namespace tessivar
