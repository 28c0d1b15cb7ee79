/*
 * Turns the arguments of the update tool into checked UpdateOptions and prints its help text. The
 * last argument is split off as the new file's name unless it starts with a dash; the rest goes
 * through ReadOptions, whose callback overwrites the defaults. The names are checked only after
 * that, so a default program name passes the same tests as a given one.
 */
#include "UpdateOptions.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "common/CommandLineOptions.h"

namespace tessivar {

namespace {

// Only A to Z are folded, whatever the locale, by adding 32 ('A' 65 becomes 'a' 97); other bytes
// must match exactly, and names of different length are unequal.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// Both names stand for files directly in the application folder: a path
// could reach outside it.
void RequirePlainName(std::string_view what, std::string_view name) {
  // "." and ".." contain no slash but name folders, and a NUL would cut the name short in calls
  // that take a C string.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    throw std::invalid_argument(std::string(what) + " wants a plain file name, not \"" +
                                std::string(name) + "\"");
}

}  // namespace

// The defaults are written out here, so a change to those in UpdateOptions must be repeated in
// this text.
void PrintUsage(std::ostream& out) {
  out << "Usage: tessivar-update [--program NAME] [--wait-seconds N] NEWFILE\n"
         "\n"
         "Puts a downloaded new program in place of the old one and starts it. Run it\n"
         "in the application folder. NEWFILE is found there in any spelling of its\n"
         "name. It waits until the running program has ended (its single-instance lock\n"
         "is free; \"waiting for NAME to end\" is printed when it is not) and holds that\n"
         "lock while it replaces: the old program is kept as NAME.old, NEWFILE gets\n"
         "mode 0755 and is renamed to NAME. Then it starts NAME in the folder and\n"
         "prints \"started PATH\". On any failure the old program stays in place, the\n"
         "reason goes to standard error and nothing is started.\n"
         "\n"
         "  --program NAME      the program's file name (default tessivar)\n"
         "  --wait-seconds N    how long to wait for the running program to end\n"
         "                      (default 60)\n"
         "  --help              this text\n"
         "  --version           the tool's version\n"
         "\n"
         "Exit status: 0 the new program was started, 1 failed, 2 wrong usage.\n";
}

std::optional<UpdateOptions> ParseCommandLine(int argc, char** argv) {
  UpdateOptions options;
  // NEWFILE comes last; an option there leaves it out, which is refused below.
  int optionCount = argc;
  // With no arguments, argc is 1 and the tool's own name must not be taken for NEWFILE. For
  // "--program foo new.bin", argc is 4: argv[3] becomes newFile and optionCount 3 leaves the
  // option and its value.
  if (argc > 1 && argv[argc - 1][0] != '-') {
    options.newFile = argv[argc - 1];
    optionCount = argc - 1;
  }
  const bool run = ReadOptions(optionCount, argv, {"--program", "--wait-seconds"},
                               [&options](std::string_view name, std::string_view value) {
                                 // The else branch relies on the list above holding just two
                                 // names; a third needs its own branch.
                                 if (name == "--program")
                                   options.program = std::string(value);
                                 else
                                   options.waitSeconds =
                                       ParseWholeNumber(name, value, kMaxWaitSeconds);
                               });
  // Comes before the NEWFILE check, so that asking for help needs no file name.
  if (!run) return std::nullopt;
  if (options.newFile.empty()) throw std::invalid_argument("NEWFILE is missing");
  RequirePlainName("--program", options.program);
  RequirePlainName("NEWFILE", options.newFile);
  // The new file is found in any spelling: it must not be able to stand for
  // the program or its backup.
  for (const std::string& taken : {options.program, options.program + ".old"})
    if (EqualIgnoringAsciiCase(options.newFile, taken))
      throw std::invalid_argument("NEWFILE \"" + options.newFile + "\" would be taken for \"" +
                                  taken + "\"");
  // With the default program, "TESSIVAR" and "Tessivar.Old" have been refused by now, while
  // "tessivar.new" gets here.
  return options;
}

}  // namespace tessivar
