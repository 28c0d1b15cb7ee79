#pragma once

#include <string>

#include "platform/FileDescriptor.h"

namespace platform {

// Files the program writes in a folder that others may reach (a cache folder
// on a shared volume) must never be someone else's: no name of ours is
// followed through a symlink, and no folder of another user is taken for ours.

// Creates `path` as a new empty file for writing, mode 0644 less the umask.
// A file or symlink at the name is removed first (the link itself, never its
// target); anything else there (a device, a folder) makes it fail. The file
// is made exclusively: when another file or link takes the name in between,
// nothing is opened. Not open on failure, errno set.
FileDescriptor CreateNewFile(const std::string& path);

// True when `path` is a real folder (not a symlink to one) owned by this user
// that no other user may write to.
bool IsOwnPrivateFolder(const std::string& path);

// Makes `path` a folder of this user's, closed to others (0700), with any
// missing parents; an existing folder is kept as it is. True when afterwards
// `path` is IsOwnPrivateFolder.
bool MakeOwnPrivateFolder(const std::string& path);

}  // namespace platform
