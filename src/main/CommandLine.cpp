/*
 * Sorts the program's arguments into flags and absolute paths in one pass from left to right.
 * Toolkit options are recognised only so that their values are not mistaken for paths; other
 * unknown options are passed over.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tessivar {

namespace {

// The toolkit's own options that take the next word as their value.
constexpr std::array<std::string_view, 16> kToolkitOptionsWithValue = {"platform",
                                                                       "platformpluginpath",
                                                                       "platformtheme",
                                                                       "plugin",
                                                                       "qwindowgeometry",
                                                                       "qwindowicon",
                                                                       "qwindowtitle",
                                                                       "display",
                                                                       "geometry",
                                                                       "title",
                                                                       "icon",
                                                                       "style",
                                                                       "stylesheet",
                                                                       "session",
                                                                       "name",
                                                                       "qmljsdebugger"};

// The word must start with "-", which ReadCommandLine has checked. "-style" and "--style" both
// match "style", while "-style=fusion" carries its value itself and leaves the next word alone.
bool TakesValue(std::string_view option) {
  option.remove_prefix(option.starts_with("--") ? 2 : 1);
  if (option.find('=') != std::string_view::npos) return false;
  return std::find(kToolkitOptionsWithValue.begin(), kToolkitOptionsWithValue.end(), option) !=
         kToolkitOptionsWithValue.end();
}

// Dots are folded by text alone, without resolving links: "../a.jpg" in /home/pics gives
// /home/a.jpg. On an error the path stays as typed.
std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool onlyPaths = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // A lone "-" counts as a path, and after "--" so does "-x.jpg". Empty words are dropped.
    if (onlyPaths || !word.starts_with('-') || word == "-") {
      if (!word.empty()) line.paths.push_back(Absolute(std::string(word)));
    } else if (word == "--") {
      onlyPaths = true;
    } else if (word == "--help" || word == "-h") {
      line.help = true;
    } else if (word == "--version") {
      line.version = true;
    } else if (TakesValue(word)) {
      // Skips the value: in "-style fusion a.jpg" only a.jpg becomes a path. When the option is
      // the last word, the index passes argc and the loop ends.
      ++i;
    }
  }
  return line;
}

}  // namespace tessivar
