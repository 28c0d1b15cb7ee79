#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

namespace tessivar {

// Reads a tool's options, each "--name value" or "--name=value", and hands
// each name and value to `take` in order. Answers false, reading no further,
// when the command line asks for --help (or -h). Throws
// std::invalid_argument for a name not in `known` and for a name without its
// value.
bool ReadOptions(int argc, char** argv, std::initializer_list<std::string_view> known,
                 const std::function<void(std::string_view name, std::string_view value)>& take);

// `text` as a whole number from 0 to `largest`; throws std::invalid_argument
// naming `option` for anything else.
int ParseWholeNumber(std::string_view option, std::string_view text, int largest);

// The largest port number.
inline constexpr int kMaxPort = 65535;

}  // namespace tessivar
