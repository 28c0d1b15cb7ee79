#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace tessivar {

struct UpdateOptions {
  // The program's file in the application folder.
  std::string program = "tessivar";
  // How long the running program may take to end before the update gives up.
  int waitSeconds = 60;
  // The downloaded program, a plain name in the application folder.
  std::string newFile;
};

// The longest wait the command line accepts: a day.
constexpr int kMaxWaitSeconds = 24 * 60 * 60;

void PrintUsage(std::ostream& out);

// The options of the command line; nothing when it asks for --help. Throws
// std::invalid_argument for a command line that cannot be run.
std::optional<UpdateOptions> ParseCommandLine(int argc, char** argv);

}  // namespace tessivar
