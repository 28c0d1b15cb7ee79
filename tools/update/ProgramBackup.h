#pragma once

#include <string>

namespace tessivar {

// Keeps the file `program` as `backup` in one step, replacing an older backup:
// a hard link, or a copy with the program's mode where hard links cannot be
// made, is written under a fresh hidden name beside it and renamed over
// `backup`. The program itself is left as it is. Throws std::runtime_error
// with the reason when that fails; the older backup is then untouched and no
// temporary file is left.
void KeepBackup(const std::string& program, const std::string& backup);

}  // namespace tessivar
