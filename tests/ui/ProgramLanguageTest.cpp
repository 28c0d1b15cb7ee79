// The language the program picks from the user's settings, in a process of
// its own for each, as Qt reads them at start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace tessivar {

namespace {

// The four variables a locale is read from, in the order they count for the
// window's language; an empty one counts as not set.
struct LocaleSettings {
  const char* language = "";
  const char* lcAll = "";
  const char* lcMessages = "";
  const char* lang = "";
};

std::vector<std::string> Environment(const LocaleSettings& settings) {
  return {std::string("LANGUAGE=") + settings.language, std::string("LC_ALL=") + settings.lcAll,
          std::string("LC_MESSAGES=") + settings.lcMessages, std::string("LANG=") + settings.lang};
}

TEST(ProgramLanguage, FollowsTheUsersLocaleSettings) {
  const std::string designed = "Designed\n关于Tessivar\n取消\n";
  const std::string english = "English\nAbout Tessivar\nCancel\n";
  const struct {
    const char* what;
    LocaleSettings settings;
    const std::string& shown;
  } cases[] = {
      {"Chinese", {.lang = "zh_CN.UTF-8"}, designed},
      {"Chinese of Taiwan", {.lang = "zh_TW.UTF-8"}, designed},
      {"C", {.lang = "C"}, designed},
      {"C.UTF-8", {.lang = "C.UTF-8"}, designed},
      {"POSIX", {.lang = "POSIX"}, designed},
      {"nothing set", {}, designed},
      {"English", {.lang = "en_US.UTF-8"}, english},
      {"German", {.lang = "de_DE.UTF-8"}, english},
      {"Japanese", {.lang = "ja_JP.UTF-8"}, english},
      {"LC_MESSAGES before LANG", {.lcMessages = "fr_FR.UTF-8", .lang = "zh_CN.UTF-8"}, english},
      {"LC_ALL before both",
       {.lcAll = "zh_CN.UTF-8", .lcMessages = "en_GB.UTF-8", .lang = "en_US.UTF-8"},
       designed},
      {"LC_ALL=C", {.lcAll = "C", .lang = "en_US.UTF-8"}, designed},
      {"LANGUAGE before the locale", {.language = "en_GB:en", .lang = "zh_CN.UTF-8"}, english},
      {"the first of LANGUAGE that the program speaks",
       {.language = "de:zh_CN:en", .lang = "en_US.UTF-8"},
       designed},
      {"LANGUAGE of languages the program does not speak",
       {.language = "de:fr", .lang = "zh_CN.UTF-8"},
       english},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto ended =
        testsupport::RunProgram(LANGUAGE_PROBE_PROGRAM, {.environment = Environment(c.settings)});
    ASSERT_EQ(ended.exitCode, 0) << ended.errors;
    EXPECT_EQ(ended.output, c.shown) << ended.errors;
  }
}

}  // namespace

}  // namespace tessivar
