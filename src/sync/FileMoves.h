#pragma once

#include <string>

namespace tessivar {

// The moves that put downloaded and unpacked files in place. The delete and
// rename loops repeat while the file is still there, but give up after
// kMoveTries attempts so that a name that can never be freed (a folder, a
// file we may not touch) fails the step instead of holding its thread for ever.
inline constexpr int kMoveTries = 100;

// Deletes the file and repeats while an entry of that name still exists.
// True once nothing of that name is left (also when there was none to begin
// with); false when it is still there after kMoveTries attempts.
bool DeleteUntilGone(const std::string& path);

// Renames `from` to `to` (replacing a file of that name), repeating while
// `from` still exists. False when `from` is missing or cannot be moved.
bool RenameUntilMoved(const std::string& from, const std::string& to);

// Puts a finished temporary file in the destination's place in one step: the
// old destination stays whole and in use until the rename, never half-written
// and never missing. The new file's data is flushed to the disk before the
// rename, so not even a power cut leaves a destination whose data was never
// written; a file that cannot be flushed is not moved (false).
bool ReplaceAtomically(const std::string& temporary, const std::string& destination);

}  // namespace tessivar
