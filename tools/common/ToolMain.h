#pragma once

#include <exception>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "common/ToolVersion.h"

namespace tessivar {

// The exit codes every tool gives.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The frame of a tool's main: the version and kExitOk for --version, the
// usage and kExitOk for --help, the message, the usage and kExitUsage for a
// command line that cannot be run, the message and kExitFailed when running
// throws; otherwise what `run` answers.
template <typename Options>
int RunTool(const char* tool, int argc, char** argv, std::optional<Options> (*parse)(int, char**),
            void (*usage)(std::ostream&), int (*run)(const Options&)) {
  if (AnswerVersion(tool, argc, argv, std::cout)) return kExitOk;
  std::optional<Options> options;
  try {
    options = parse(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::cerr << tool << ": " << error.what() << "\n\n";
    usage(std::cerr);
    return kExitUsage;
  }
  if (!options) {
    usage(std::cout);
    return kExitOk;
  }
  try {
    return run(*options);
  } catch (const std::exception& error) {
    std::cerr << tool << ": " << error.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace tessivar
