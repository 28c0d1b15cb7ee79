#include "SignOptions.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/CommandLineOptions.h"

namespace tessivar {

namespace {

// The command line taken apart: the options with their values, the way
// ReadOptions reads them, and the rest (the command and FILE) in order.
struct SplitCommandLine {
  std::vector<char*> options;  // starting with the program's name
  std::vector<std::string_view> operands;
};

SplitCommandLine Split(int argc, char** argv) {
  SplitCommandLine split;
  split.options.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with('-')) {
      split.operands.push_back(argument);
      continue;
    }
    split.options.push_back(argv[i]);
    // A value not joined on by "=" is the next argument, whatever it looks like.
    if (argument.starts_with("--") && argument.find('=') == std::string_view::npos && i + 1 < argc)
      split.options.push_back(argv[++i]);
  }
  return split;
}

SignCommand CommandNamed(std::string_view name) {
  if (name == "keygen") return SignCommand::Keygen;
  if (name == "sign") return SignCommand::Sign;
  if (name == "public-key") return SignCommand::PublicKey;
  throw std::invalid_argument("unknown command \"" + std::string(name) + "\"");
}

}  // namespace

void PrintUsage(std::ostream& out) {
  out << "Usage: tessivar-sign keygen --secret-key PATH\n"
         "       tessivar-sign sign --secret-key PATH FILE\n"
         "       tessivar-sign public-key --secret-key PATH\n"
         "\n"
         "Makes the update key pair and signs program files with it. Tessivar installs\n"
         "a downloaded program file only when the sig beside its URL in the directory\n"
         "file verifies against the update public key it was built with (the CMake\n"
         "setting TESSIVAR_UPDATE_PUBLIC_KEY, or the environment variable of that name).\n"
         "\n"
         "  keygen       makes a new key pair: writes the secret key to PATH, a new file\n"
         "               readable by its owner only (an existing file is never replaced),\n"
         "               and prints the public key (base64) on one line\n"
         "  sign         prints the signature (base64) of FILE on one line: the sig value\n"
         "               of the directory file for FILE as served\n"
         "  public-key   prints the public key (base64) of the secret key at PATH\n"
         "\n"
         "  --secret-key PATH  the secret key file; keep it secret and keep a copy\n"
         "  --help             this text\n"
         "  --version          the tool's version\n"
         "\n"
         "Exit status: 0 done, 1 failed, 2 wrong usage.\n";
}

std::optional<SignOptions> ParseCommandLine(int argc, char** argv) {
  SplitCommandLine split = Split(argc, argv);
  SignOptions options;
  const bool run =
      ReadOptions(static_cast<int>(split.options.size()), split.options.data(), {"--secret-key"},
                  [&options](std::string_view, std::string_view value) {
                    options.secretKey = std::string(value);
                  });
  if (!run) return std::nullopt;
  if (split.operands.empty())
    throw std::invalid_argument("the command is missing: keygen, sign or public-key");
  options.command = CommandNamed(split.operands.front());
  const std::size_t wanted = options.command == SignCommand::Sign ? 2 : 1;
  if (split.operands.size() < wanted) throw std::invalid_argument("sign wants the FILE to sign");
  if (split.operands.size() > wanted)
    throw std::invalid_argument("unexpected argument \"" + std::string(split.operands[wanted]) +
                                "\"");
  if (options.command == SignCommand::Sign) options.file = std::string(split.operands[1]);
  if (options.secretKey.empty()) throw std::invalid_argument("--secret-key is missing");
  return options;
}

}  // namespace tessivar
