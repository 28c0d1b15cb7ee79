/*
 * Reads options written as "--name=value" or "--name value" and hands each to `take` at once, so
 * those before a faulty one have already been taken when it throws.
 */
#include "common/CommandLineOptions.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

namespace tessivar {

bool ReadOptions(int argc, char** argv, std::initializer_list<std::string_view> known,
                 const std::function<void(std::string_view name, std::string_view value)>& take) {
  for (int i = 1; i < argc; ++i) {
    std::string_view name = argv[i];
    if (name == "--help" || name == "-h") return false;
    std::string_view value;
    const std::size_t equals = name.find('=');
    if (equals != std::string_view::npos) {
      // The value is cut out before `name` is shortened. Only the first '=' splits, so "--url=a=b"
      // gives "a=b".
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (std::find(known.begin(), known.end(), name) == known.end())
      throw std::invalid_argument("unknown option \"" + std::string(name) + "\"");
    // Tests for the sign and not for an empty value: "--out=" passes an empty value and leaves the
    // next argument alone.
    if (equals == std::string_view::npos) {
      if (i + 1 == argc) throw std::invalid_argument(std::string(name) + " wants a value");
      value = argv[++i];
    }
    take(name, value);
  }
  return true;
}

int ParseWholeNumber(std::string_view option, std::string_view text, int largest) {
  int number = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first character that does not fit, so "12x" parses as 12 and is
  // refused by the end check.
  if (error != std::errc() || end != text.data() + text.size() || number < 0 || number > largest)
    throw std::invalid_argument(std::string(option) + " wants a number from 0 to " +
                                std::to_string(largest) + ", not \"" + std::string(text) + "\"");
  return number;
}

}  // namespace tessivar
