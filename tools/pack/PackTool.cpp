// tessivar-pack: packs a plain file into the container that the content
// server serves (directory file, catalogues), or unpacks one.

#include <cstring>
#include <iostream>
#include <string_view>

#include "common/ToolVersion.h"
#include "sync/PackedFile.h"

using namespace tessivar;

namespace {

// The same values as the exit codes in common/ToolMain.h; the usage text below names them too.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The limit for IN is what the 4-byte size can hold: 4294967295 bytes.
void PrintUsage(std::ostream& out) {
  out << "Usage: tessivar-pack pack IN OUT\n"
         "       tessivar-pack unpack IN OUT\n"
         "       tessivar-pack --help | --version\n"
         "\n"
         "pack    compresses the plain file IN into the packed file OUT\n"
         "        (4-byte size, 5 LZMA property bytes, LZMA stream; IN at most 4 GiB - 1 bytes)\n"
         "unpack  turns the packed file IN back into the plain file OUT\n"
         "        (unpacked sizes up to 1 GiB)\n"
         "\n"
         "Exit status: 0 done, 1 failed, 2 wrong usage.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerVersion("tessivar-pack", argc, argv, std::cout)) return kOk;
  // Help counts only as the sole argument. "pack --help" has three entries in argv and falls
  // through to the usage error below, and in "pack --help OUT" the word is taken as the name of
  // IN.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(std::cout);
    return kOk;
  }
  // The program name, the command, IN and OUT. Usage shown for an error goes to standard error, so
  // standard output carries only what was asked for.
  if (argc != 4) {
    PrintUsage(std::cerr);
    return kUsage;
  }
  const std::string_view command = argv[1];
  const std::string in = argv[2];
  const std::string out = argv[3];
  if (command == "pack") {
    // PackFile tells only whether it worked, so the message lists the possible causes instead of
    // naming one.
    if (PackFile(in, out)) return kOk;
    std::cerr << "tessivar-pack: cannot pack " << in << " into " << out
              << " (unreadable, larger than 4 GiB - 1 bytes, or OUT not writable)\n";
    return kFailed;
  }
  if (command == "unpack") {
    if (UnpackFile(in, out)) return kOk;
    std::cerr << "tessivar-pack: cannot unpack " << in << " into " << out
              << " (unreadable, not a packed file, damaged, cut short, or OUT not writable)\n";
    return kFailed;
  }
  // The argument count is checked first, so an unknown command is named only when two more
  // arguments follow it.
  std::cerr << "tessivar-pack: unknown command '" << command << "'\n\n";
  PrintUsage(std::cerr);
  return kUsage;
}
