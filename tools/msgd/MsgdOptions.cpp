/*
 * Turns the command line into the server's settings and holds the usage text. ReadOptions splits
 * the arguments and hands each pair to a lambda, which writes over the defaults in MsgdOptions.
 * The checks that need no option order run afterwards, on the final values. Wrong input leaves as
 * std::invalid_argument, which RunTool answers with the message, the usage and kExitUsage.
 */
#include "MsgdOptions.h"

#include <limits>
#include <stdexcept>
#include <string_view>

#include "common/CommandLineOptions.h"

namespace tessivar {

// The port 7539 and the 253 bytes are written out in this text, so change them together with
// MsgdOptions and kMaxNewsBytes.
void PrintUsage(std::ostream& out) {
  out << "Usage: tessivar-msgd [--port N] [--host ADDRESS] [--news-version N] [--news TEXT]\n"
         "\n"
         "Answers Tessivar's message client over UDP: a login with \"$ok$\", a news poll\n"
         "with \"$NEW_MSG_VERSION0000\", the news version and \"$\" (only when the version\n"
         "is above 0), a news request with \"$\" and the news text. Heartbeats, logouts\n"
         "and anything else get no answer. Prints \"listening on ADDRESS:PORT\" as its\n"
         "first line, then one line on standard output for every datagram received:\n"
         "the sender's ADDRESS:PORT, a space and the datagram, with bytes below 0x20,\n"
         "from 0x7f up and the backslash written as \\xNN. Errors go to standard error.\n"
         "Stops on SIGINT or SIGTERM.\n"
         "\n"
         "  --port N          the port (default 7539; 0: any free port)\n"
         "  --host ADDRESS    the address to listen on (default 127.0.0.1; any other\n"
         "                    address makes the server reachable from elsewhere)\n"
         "  --news-version N  the news version announced (default 0: none)\n"
         "  --news TEXT       the news text, sent byte for byte: give it in the client's\n"
         "                    code page (at most 253 bytes)\n"
         "  --help            this text\n"
         "  --version         the tool's version\n"
         "\n"
         "Exit status: 0 stopped by a signal, 1 failed, 2 wrong usage.\n";
}

std::optional<MsgdOptions> ParseCommandLine(int argc, char** argv) {
  MsgdOptions options;
  const bool run = ReadOptions(argc, argv, {"--port", "--host", "--news-version", "--news"},
                               [&options](std::string_view name, std::string_view value) {
                                 // Names outside the list above throw before they get here, so the
                                 // last else can only be --news. A name added to the list needs
                                 // its own branch, or its value would land in newsText.
                                 if (name == "--port")
                                   options.port = ParseWholeNumber(name, value, kMaxPort);
                                 else if (name == "--host")
                                   options.host = std::string(value);
                                 else if (name == "--news-version")
                                   options.newsVersion = ParseWholeNumber(
                                       name, value, std::numeric_limits<int>::max());
                                 else
                                   options.newsText = std::string(value);
                               });
  if (!run) return std::nullopt;
  // The default host is not empty, so this catches only an address given as an empty text.
  if (options.host.empty()) throw std::invalid_argument("--host wants an address");
  // Counts bytes, not characters: 253 pass and 254 throw. The "$" that AnswerTo puts in front
  // brings 253 to the 254 the client reads.
  if (options.newsText.size() > kMaxNewsBytes)
    throw std::invalid_argument("--news is " + std::to_string(options.newsText.size()) +
                                " bytes; the client reads at most " +
                                std::to_string(kMaxNewsBytes));
  return options;
}

}  // namespace tessivar
