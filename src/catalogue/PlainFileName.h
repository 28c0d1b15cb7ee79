#pragma once

#include <string>
#include <string_view>

// Names that come from the content server or a catalogue are used as file
// names only when they are plain names: no folder separator ("/" or "\"), no
// drive, not "." or "..", not empty. Anything else is treated as missing, so
// no server can make the program write outside its own folders.
bool IsPlainFileName(std::string_view name);

// `name` when it is a plain file name, else "".
std::string PlainFileNameOrEmpty(std::string_view name);
