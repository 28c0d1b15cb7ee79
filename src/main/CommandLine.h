#pragma once

#include <string>
#include <vector>

namespace tessivar {

// What the program was asked on its command line.
struct CommandLine {
  bool help = false;
  bool version = false;
  // The paths to open, made absolute against the working folder, in their order.
  std::vector<std::string> paths;
};

// Reads the arguments after the program's name. Words that start with "-"
// are options: the program's own, or the toolkit's (those that take a value
// take the word after them too), and "--" makes every word after it a path.
CommandLine ReadCommandLine(int argc, const char* const* argv);

}  // namespace tessivar
