/*
 * Parses a command line that mixes a command word, a FILE and options in any order. Split first
 * separates the words from the options, because ReadOptions is given options only; Take then
 * stores each value while the names given are noted. Only after that is the command looked up, and
 * the words and option names are checked against what it needs, so the order of the errors follows
 * these stages.
 */
#include "SignOptions.h"

#include <algorithm>
#include <limits>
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
  // Pointers rather than views, because ReadOptions takes them in the form of argc and argv.
  std::vector<char*> options;  // starting with the program's name
  std::vector<std::string_view> operands;
};

// Sorts the arguments without judging them: "sign --ver 3 app.bin" gives the options {program
// name, --ver, 3} and the operands {sign, app.bin}. Whatever starts with a dash counts as an
// option, so a FILE named -x has to be written ./-x. The results point into argv and copy no text.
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
  if (name == "verify") return SignCommand::Verify;
  throw std::invalid_argument("unknown command \"" + std::string(name) + "\"");
}

// The options a command takes; every one of them is needed.
std::vector<std::string_view> OptionsOf(SignCommand command) {
  // Has no default case, so that a compiler can warn when a new command is not listed here.
  switch (command) {
    case SignCommand::Keygen:
    case SignCommand::PublicKey:
      return {"--secret-key"};
    case SignCommand::Sign:
      return {"--secret-key", "--section", "--ver"};
    case SignCommand::Verify:
      return {"--public-key", "--section", "--ver", "--signature"};
  }
  // Reached only by a value outside the enumeration.
  return {};
}

// Decides both how many operands are wanted and whether the second one is read as the file, so the
// two cannot disagree.
bool TakesFile(SignCommand command) {
  return command == SignCommand::Sign || command == SignCommand::Verify;
}

UpdateSection ParseSection(std::string_view text) {
  const std::optional<UpdateSection> section = UpdateSectionNamed(text);
  if (!section)
    throw std::invalid_argument("--section wants update or app, not \"" + std::string(text) + "\"");
  return *section;
}

// Runs for each option before the command is known. A bad value is therefore reported ahead of a
// wrong command: "keygen --section x" complains about x, not that keygen has no --section.
void Take(SignOptions& options, std::string_view name, std::string_view value) {
  if (name == "--secret-key") options.secretKey = std::string(value);
  if (name == "--section") options.section = ParseSection(value);
  // The limit is the largest int because ver is stored as one.
  if (name == "--ver") options.ver = ParseWholeNumber(name, value, std::numeric_limits<int>::max());
  if (name == "--public-key") options.publicKey = std::string(value);
  if (name == "--signature") options.signature = std::string(value);
}

}  // namespace

void PrintUsage(std::ostream& out) {
  out << "Usage: tessivar-sign keygen --secret-key PATH\n"
         "       tessivar-sign sign --secret-key PATH --section SECTION --ver N FILE\n"
         "       tessivar-sign public-key --secret-key PATH\n"
         "       tessivar-sign verify --public-key KEY --section SECTION --ver N\n"
         "                            --signature SIG FILE\n"
         "\n"
         "Makes the update key pair and signs program files with it. Tessivar installs\n"
         "a downloaded program file only when the sig beside its URL in the directory\n"
         "file verifies against the update public key it was built with (the CMake\n"
         "setting TESSIVAR_UPDATE_PUBLIC_KEY, or the environment variable of that name).\n"
         "\n"
         "What is signed is not the file itself but this statement, four lines each\n"
         "ending in a line feed, so that a file signed as one section or version is\n"
         "refused as another:\n"
         "\n"
         "  tessivar-update-signature\n"
         "  section=SECTION\n"
         "  ver=N\n"
         "  sha256=the lower-case hex SHA-256 of FILE\n"
         "\n"
         "SECTION is the directory file's section that offers FILE: update (the\n"
         "updater) or app (the new program). N is that section's ver in decimal.\n"
         "The sig is the base64 Ed25519 signature of the statement; any Ed25519 tool\n"
         "can make it.\n"
         "\n"
         "  keygen       makes a new key pair: writes the secret key to PATH, a new file\n"
         "               readable by its owner only (an existing file is never replaced),\n"
         "               and prints the public key (base64) on one line\n"
         "  sign         prints the signature (base64) of the statement for FILE on one\n"
         "               line: the sig value of SECTION in the directory file\n"
         "  public-key   prints the public key (base64) of the secret key at PATH\n"
         "  verify       checks that SIG is the signature by the public key KEY of the\n"
         "               statement for FILE; exit status 0 when it is, 1 when not\n"
         "\n"
         "  --secret-key PATH  the secret key file; keep it secret and keep a copy\n"
         "  --public-key KEY   the public key (base64), as keygen prints it\n"
         "  --section SECTION  update or app\n"
         "  --ver N            the section's ver, a whole number in decimal\n"
         "  --signature SIG    the signature (base64), as sign prints it\n"
         "  --help             this text\n"
         "  --version          the tool's version\n"
         "\n"
         "Exit status: 0 done, 1 failed (for verify: the signature does not verify),\n"
         "2 wrong usage.\n";
}

std::optional<SignOptions> ParseCommandLine(int argc, char** argv) {
  SplitCommandLine split = Split(argc, argv);
  SignOptions options;
  // The names are kept because the options alone cannot show what was given: --ver 0 leaves the
  // same value as no --ver at all.
  std::vector<std::string_view> given;
  const bool run =
      ReadOptions(static_cast<int>(split.options.size()), split.options.data(),
                  {"--secret-key", "--section", "--ver", "--public-key", "--signature"},
                  [&](std::string_view name, std::string_view value) {
                    given.push_back(name);
                    Take(options, name, value);
                  });
  // Comes before the operand checks, so that --help needs no command.
  if (!run) return std::nullopt;
  if (split.operands.empty())
    throw std::invalid_argument("the command is missing: keygen, sign, public-key or verify");
  options.command = CommandNamed(split.operands.front());
  // The count includes the command word itself: 2 for sign and verify, 1 for the others.
  const std::size_t wanted = TakesFile(options.command) ? 2 : 1;
  if (split.operands.size() < wanted)
    throw std::invalid_argument(std::string(split.operands.front()) + " wants the FILE");
  // operands[wanted] is the first surplus word: "keygen a b" has three operands where one is
  // wanted, so the message names a.
  if (split.operands.size() > wanted)
    throw std::invalid_argument("unexpected argument \"" + std::string(split.operands[wanted]) +
                                "\"");
  if (TakesFile(options.command)) options.file = std::string(split.operands[1]);
  const std::vector<std::string_view> needed = OptionsOf(options.command);
  // Options that do not belong are reported before missing ones: "keygen --ver 3" is told that
  // --ver is not an option of keygen, not that --secret-key is missing. Ignoring them instead
  // would hide a mistaken command.
  for (const std::string_view name : given)
    if (std::ranges::find(needed, name) == needed.end())
      throw std::invalid_argument(std::string(name) + " is not an option of " +
                                  std::string(split.operands.front()));
  // Past this loop, each field the command uses was set from the command line, and the other
  // option fields still hold their defaults.
  for (const std::string_view name : needed)
    if (std::ranges::find(given, name) == given.end())
      throw std::invalid_argument(std::string(name) + " is missing");
  return options;
}

}  // namespace tessivar
