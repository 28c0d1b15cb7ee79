#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "update/UpdateSignature.h"

namespace tessivar {

enum class SignCommand { Keygen, Sign, PublicKey, Verify };

struct SignOptions {
  SignCommand command = SignCommand::Keygen;
  std::filesystem::path secretKey;                // all but verify
  std::filesystem::path file;                     // the program file; sign and verify
  UpdateSection section = UpdateSection::Update;  // sign and verify
  int ver = 0;                                    // sign and verify
  std::string publicKey;                          // base64; verify only
  std::string signature;                          // base64; verify only
};

void PrintUsage(std::ostream& out);

// The command and options of the command line; nothing when it asks for
// --help. Throws std::invalid_argument for a command line that cannot be run.
std::optional<SignOptions> ParseCommandLine(int argc, char** argv);

}  // namespace tessivar
