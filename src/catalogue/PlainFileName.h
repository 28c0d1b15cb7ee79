#pragma once

#include <string>
#include <string_view>

namespace tessivar {

// Names that come from the content server or a catalogue are used as file
// names only when they are plain names: no folder separator ("/" or "\"), no
// drive, not "." or "..", not empty. Anything else is treated as missing, so
// no server can make the program write outside its own folders.
bool IsPlainFileName(std::string_view name);

// True for the names of the files the program runs or keeps its state in,
// in any spelling: the executable itself and the copy an update leaves of it,
// the update files, the settings file and the message state file; and for
// the files the toolkit reads beside the executable at start (qt.conf). The
// cache and data folders may be the application folder, so no downloaded
// file may land on one of these names.
bool IsProgramFileName(std::string_view name);

// `name` when it is a plain file name and not one of the program's own, else
// "": the names a server gives to files the program downloads.
std::string DownloadFileNameOrEmpty(std::string_view name);

// The name the updater is installed under: as DownloadFileNameOrEmpty, except
// that the updater's own name (kUpdaterFile, in any spelling) is what a site
// normally sends.
std::string UpdaterFileNameOrEmpty(std::string_view name);

// The start picture's name: as DownloadFileNameOrEmpty, and it must name a
// picture (HasPictureExtension). The next start shows that file, and the
// toolkit reads files of other kinds.
std::string StartPictureFileNameOrEmpty(std::string_view name);

}  // namespace tessivar
