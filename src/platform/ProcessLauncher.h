#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program detached from this process, in `workingFolder`, with the
// given arguments (not counting the program itself). False when it could not
// be started.
bool LaunchDetached(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& workingFolder);

}  // namespace platform
