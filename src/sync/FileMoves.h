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

// How long a replacement waits for the disk.
enum class Durability {
  // The new file's data is flushed to the disk before the rename, so not even
  // a power cut leaves a destination whose data was never written.
  Flushed,
  // The rename alone, for a copy that is checked before it is trusted and
  // fetched again when the check fails (a catalogue, the validators kept
  // beside a copy): a power cut soon after may cost a download, never a wrong
  // answer, and a flush per file would cost more than the download itself.
  Refetchable,
};

// Puts a finished temporary file in the destination's place in one step: the
// old destination stays whole and in use until the rename, never half-written
// and never missing, however the process ends. A file that cannot be flushed
// when `durability` asks for it is not moved (false).
bool ReplaceAtomically(const std::string& temporary, const std::string& destination,
                       Durability durability = Durability::Flushed);

}  // namespace tessivar
