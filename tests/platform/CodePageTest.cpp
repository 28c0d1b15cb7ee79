#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "support/ChildProcess.h"

namespace tessivar {

using namespace std::chrono_literals;
using platform::CodePage;
using testsupport::ChildProcess;

namespace {

const CodePage kGbk("CP936");

TEST(CodePage, ChineseTextRoundTripsThroughCp936) {
  const std::string utf8 = "中文图片浏览 Tessivar 1010";
  const std::string gbk = kGbk.FromUtf8(utf8);
  EXPECT_EQ(gbk.substr(0, 4), "\xD6\xD0\xCE\xC4");  // 中文
  const std::u16string wide = kGbk.ToUtf16(gbk);
  EXPECT_EQ(wide, u"中文图片浏览 Tessivar 1010");
  EXPECT_EQ(kGbk.FromUtf16(wide), gbk);
  EXPECT_EQ(kGbk.ToUtf8(gbk), utf8);
}

TEST(CodePage, ACharacterCp936CannotHoldBecomesOneQuestionMark) {
  // Neither the emoji nor Hangul syllables are in CP936.
  EXPECT_EQ(kGbk.FromUtf8("a\U0001F600b"), "a?b");
  EXPECT_EQ(kGbk.FromUtf8("中한글"), "\xD6\xD0??");
  EXPECT_EQ(kGbk.FromUtf16(u"a\U0001F600b"), "a?b");
  EXPECT_EQ(kGbk.FromUtf16(u"中한"), "\xD6\xD0?");
}

TEST(CodePage, BytesThatDoNotDecodeBecomeQuestionMarks) {
  struct Case {
    const char* name;
    std::string narrow;
    std::string utf8;
  };
  const Case cases[] = {
      {"a byte no character starts with",
       "a\xFF"
       "b",
       "a?b"},
      {"a lead byte with a bad second byte",
       "a\x81\x20"
       "b",
       "a? b"},
      {"a lead byte cut off at the end", "\xD6\xD0\xD6", "中?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kGbk.ToUtf8(c.narrow), c.utf8) << c.name;
    EXPECT_EQ(kGbk.ToUtf16(c.narrow), CodePage("UTF-8").ToUtf16(c.utf8)) << c.name;
  }
  // And so do bad UTF-8 and a broken UTF-16 pair.
  EXPECT_EQ(kGbk.FromUtf8(std::string("a\xFF") + "b"), "a?b");
  EXPECT_EQ(kGbk.FromUtf16(std::u16string{u'a', char16_t(0xD800), u'b'}), "a?b");
}

TEST(CodePage, KnowsWhetherItWritesAsciiAsItIs) {
  const struct {
    const char* charset;
    bool keepsAscii;
  } cases[] = {
      {"CP936", true},     {"UTF-8", true},  {"ISO-8859-1", true},
      {"CP1252", true},    {"UTF-7", false}, {"EBCDIC-US", false},
      {"UTF-16LE", false}, {"UCS-4", false}, {"no such set", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CodePage(c.charset).KeepsAscii(), c.keepsAscii) << c.charset;
}

TEST(CodePage, LargeInputConvertsWholeIntoAResultSizedByWhatItProduces) {
  struct Case {
    const char* name;
    std::string narrow;
    std::string utf8;
  };
  auto repeated = [](std::string_view piece, std::size_t repeats) {
    std::string text;
    text.reserve(piece.size() * repeats);
    for (std::size_t i = 0; i < repeats; ++i) text += piece;
    return text;
  };
  // 8 MiB of plain text; then 192 KiB where every character is followed by a
  // byte that starts nothing, so refusals fall all through the input (each
  // one costs a round of the converter, slow under the sanitizers).
  const std::size_t plain = 4 * 1024 * 1024;
  const std::size_t refused = 64 * 1024;
  const Case cases[] = {
      {"ASCII", repeated("ab", plain), repeated("ab", plain)},
      {"GBK pairs with a bad byte after each", repeated("\xD6\xD0\xFF", refused),
       repeated("中?", refused)},
  };
  for (const Case& c : cases) {
    const std::string utf8 = kGbk.ToUtf8(c.narrow);
    EXPECT_TRUE(utf8 == c.utf8) << c.name << ": " << utf8.size() << " bytes";
    // The result holds what was produced and at most as much again of room,
    // not a buffer sized from a guess of several bytes for every input byte.
    EXPECT_LE(utf8.capacity(), 2 * utf8.size() + 64 * 1024) << c.name;
  }
}

TEST(CodePage, TheBuildsContentCodePageHoldsUnlessTheVariableNamesAKnownSet) {
  struct Case {
    const char* codepage;
    const char* locale;
    const char* expected;
    const char* gbkPairAsUtf8;  // the program's reading of GBK "中"
  };
  // en_US.UTF-8 need not be installed: its character set does not matter.
  const Case cases[] = {
      {"", "C.UTF-8", "CP936", "中"}, {"", "en_US.UTF-8", "CP936", "中"},
      {"", "C", "CP936", "中"},       {"NO-SUCH-CHARACTER-SET", "C.UTF-8", "CP936", "中"},
      {"CP936", "C", "CP936", "中"},  {"UTF-8", "C", "UTF-8", "??"},
  };
  for (const Case& c : cases) {
    ChildProcess program(
        PRINT_ANSI_CODEPAGE_PROGRAM,
        {.environment = {std::string("TESSIVAR_CODEPAGE=") + c.codepage,
                         std::string("LANG=") + c.locale, std::string("LC_ALL=") + c.locale}});
    EXPECT_EQ(program.ReadToEnd(30s), std::string(c.expected) + "\n" + c.gbkPairAsUtf8 + "\n")
        << c.codepage << " " << c.locale;
    EXPECT_EQ(program.Wait(30s), 0);
  }
}

}  // namespace

}  // namespace tessivar
