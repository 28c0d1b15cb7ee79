/*
 * Turns the command line into ServeOptions: ReadOptions splits it into names and values, the
 * callback stores each value, and the checks after it reject what is still unusable. Options not
 * given keep the defaults of the struct, so only the root has to be named.
 */
#include "ServeOptions.h"

#include <stdexcept>
#include <string_view>

#include "common/CommandLineOptions.h"

namespace tessivar {

void PrintUsage(std::ostream& out) {
  out << "Usage: tessivar-serve --root DIR [--port N] [--host ADDRESS]\n"
         "\n"
         "Serves the files of a site folder by HTTP GET. Only files inside DIR are\n"
         "served; a path that leaves it is refused. Prints \"listening on URL\" as its\n"
         "first line, logs every request to standard error and stops on SIGINT or SIGTERM.\n"
         "\n"
         "  --root DIR        the site folder\n"
         "  --port N          the port (default 0: any free port)\n"
         "  --host ADDRESS    the address to listen on (default 127.0.0.1; any other\n"
         "                    address makes the site reachable from elsewhere)\n"
         "  --help            this text\n"
         "  --version         the tool's version\n"
         "\n"
         "Exit status: 0 stopped by a signal, 1 failed, 2 wrong usage.\n";
}

std::optional<ServeOptions> ParseCommandLine(int argc, char** argv) {
  ServeOptions options;
  const bool run = ReadOptions(argc, argv, {"--root", "--port", "--host"},
                               [&options](std::string_view name, std::string_view value) {
                                 // The last branch takes --host without testing the name, so a
                                 // name added to the list above needs a branch of its own before
                                 // it.
                                 if (name == "--root")
                                   options.root = std::string(value);
                                 else if (name == "--port")
                                   options.port = ParseWholeNumber(name, value, kMaxPort);
                                 else
                                   options.host = std::string(value);
                               });
  // Returns before the checks below, so that --help works without --root.
  if (!run) return std::nullopt;
  if (options.root.empty()) throw std::invalid_argument("--root is missing");
  // The default is never empty, so this can only be an empty value given on the command line.
  if (options.host.empty()) throw std::invalid_argument("--host wants an address");
  return options;
}

}  // namespace tessivar
