#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace tessivar {

struct MsgdOptions {
  // Loopback unless the command line names another address.
  std::string host = "127.0.0.1";
  int port = 7539;  // 0: any free port
  // The news version announced to a news poll; 0 announces none.
  int newsVersion = 0;
  // Sent as given, byte for byte: the client reads it in its own code page.
  std::string newsText;
};

// The client reads at most 254 bytes, one of which marks the news answer.
constexpr std::size_t kMaxNewsBytes = 253;

void PrintUsage(std::ostream& out);

// The options of the command line; nothing when it asks for --help. Throws
// std::invalid_argument for a command line that cannot be run.
std::optional<MsgdOptions> ParseCommandLine(int argc, char** argv);

}  // namespace tessivar
