#include "ServeOptions.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace {

constexpr int kMaxPort = 65535;

int ParsePort(std::string_view text) {
  int port = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > kMaxPort)
    throw std::invalid_argument("--port wants a number from 0 to 65535, not \"" +
                                std::string(text) + "\"");
  return port;
}

}  // namespace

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
         "\n"
         "Exit status: 0 stopped by a signal, 1 failed, 2 wrong usage.\n";
}

std::optional<ServeOptions> ParseCommandLine(int argc, char** argv) {
  ServeOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return std::nullopt;
    std::string_view value;
    const std::size_t equals = argument.find('=');
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
    }
    if (argument != "--root" && argument != "--port" && argument != "--host")
      throw std::invalid_argument("unknown option \"" + std::string(argument) + "\"");
    if (equals == std::string_view::npos) {
      if (i + 1 == argc) throw std::invalid_argument(std::string(argument) + " wants a value");
      value = argv[++i];
    }
    if (argument == "--root")
      options.root = std::string(value);
    else if (argument == "--port")
      options.port = ParsePort(value);
    else
      options.host = std::string(value);
  }
  if (options.root.empty()) throw std::invalid_argument("--root is missing");
  if (options.host.empty()) throw std::invalid_argument("--host wants an address");
  return options;
}
