#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace tessivar {

enum class SignCommand { Keygen, Sign, PublicKey };

struct SignOptions {
  SignCommand command = SignCommand::Keygen;
  std::filesystem::path secretKey;
  std::filesystem::path file;  // the file to sign; sign only
};

void PrintUsage(std::ostream& out);

// The command and options of the command line; nothing when it asks for
// --help. Throws std::invalid_argument for a command line that cannot be run.
std::optional<SignOptions> ParseCommandLine(int argc, char** argv);

}  // namespace tessivar
