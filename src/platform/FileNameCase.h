#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The program's own files have names that were once compared without regard
// to case ("Korrin.new" written, "korrin.new" looked for). On a
// case-sensitive file system we write one spelling, and still find a file
// that another spelling left behind.

// True when the names are equal with ASCII letters compared without case.
bool EqualIgnoringCase(const std::string& a, const std::string& b);

// The paths of the entries of `folder` whose names equal `name` when ASCII
// letters are compared without case: the exact spelling first, the others
// in name order. Empty when the folder cannot be read.
std::vector<std::string> SpellingsOf(const std::string& folder, const std::string& name);

// The path of a regular file named `name` in `folder`, in any spelling (the
// exact one when it exists); nothing when there is none.
std::optional<std::string> FindFileAnyCase(const std::string& folder, const std::string& name);

}  // namespace platform
