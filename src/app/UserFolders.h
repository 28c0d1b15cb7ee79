#pragma once

#include <string>
#include <vector>

namespace tessivar {

// Where the program keeps one user's files. Portable (the application folder
// can be written): every file beside the program, the cache where the volume
// choice puts it. Installed (it cannot, or it is a folder the build or its
// package installs the programs to): the XDG base folders, "tessivar/" in
// each, and no self-update, since the package manager updates the program.
struct UserFolders {
  bool installed = false;
  // Installed only, each ending with "/".
  std::string config;  // the settings file and the message state
  std::string data;    // the directory file, the catalogues, the first picture
  std::string cache;   // the cache folder
};

// The folders for an application folder. `installFolders` are the folders
// the build and its package install the programs to; `appFolderWritable`
// says whether the application folder can be written. The XDG variables are read
// from the environment; an unset, empty or relative one stands for its
// default under $HOME.
UserFolders ChooseUserFolders(const std::string& appFolder, bool appFolderWritable,
                              const std::vector<std::string>& installFolders);

// Whether this process may create files in `folder`.
bool CanWriteFolder(const std::string& folder);

// Creates `folder` and any missing parents, each new one readable by its owner
// only; false when it is not a folder afterwards.
bool CreatePrivateFolder(const std::string& folder);

}  // namespace tessivar
