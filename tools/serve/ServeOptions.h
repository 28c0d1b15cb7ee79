#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace tessivar {

struct ServeOptions {
  std::filesystem::path root;
  // Loopback unless the command line names another address.
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
};

void PrintUsage(std::ostream& out);

// The options of the command line; nothing when it asks for --help. Throws
// std::invalid_argument for a command line that cannot be run.
std::optional<ServeOptions> ParseCommandLine(int argc, char** argv);

}  // namespace tessivar
