#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "platform/IniFile.h"
#include "support/TempFolder.h"

namespace tessivar {

using platform::IniFile;
using platform::IniWriteError;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// Every kind of line the reader meets, in LF form.
constexpr std::string_view kSettings =
    "; written by hand\n"
    "orphan=before any section\n"
    "[WIN]\n"
    "width=800\n"
    "  Height  =  600  \n"
    "state=\n"
    "Quoted=\"  spaced  \"\n"
    "hex=0x1F\n"
    "HEX2=0XfF\n"
    "neg=-12\n"
    "lead=12abc\n"
    "word=abc\n"
    "big=99999999999\n"
    "hexall=0xFFFFFFFF\n"
    "plus=+7\n"
    "not a key line\n"
    "twice=first\n"
    "twice=second\n"
    "\n"
    "[ ddf ]\n"
    "url=http://host/mirvale/ddf.txt?a=b\n"
    "[win]\n"
    "hidden=behind the first WIN\n";

// Turns each "\n" into "\r\n", so both forms of a file hold the same settings.
std::string WithCrlf(std::string_view lf) {
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

struct TextCase {
  const char* section;
  const char* key;
  const char* expected;  // with the default "<default>"
};

// Sections and keys match in any case, and blanks inside the brackets are ignored, so "[ ddf ]" is
// found as "DDF". Of two sections with one name only the first is searched: "hidden" stands in the
// later "[win]" and gives the default. Of two equal keys the first wins as well.
const TextCase kTextCases[] = {
    {"WIN", "width", "800"},
    {"win", "WIDTH", "800"},
    {"Win", "height", "600"},
    {"WIN", "state", ""},  // present but empty: not the default
    {"WIN", "quoted", "  spaced  "},
    {"WIN", "twice", "first"},
    {"WIN", "missing", "<default>"},
    {"nosuch", "width", "<default>"},
    {"DDF", "url", "http://host/mirvale/ddf.txt?a=b"},
    {"WIN", "hidden", "<default>"},
    {"", "orphan", "<default>"},
    {"WIN", "not a key line", "<default>"},
};

struct IntegerCase {
  const char* key;
  int expected;  // with the default -99
};

// The whole value has to be a number: "12abc" gives the default, and so does 99999999999, which
// does not fit an int. Hexadecimal may fill all 32 bits, so 0xFFFFFFFF reads as -1, while 0x1F is
// 31.
const IntegerCase kIntegerCases[] = {
    {"width", 800}, {"hex", 31},  {"HEX2", 255},  {"neg", -12}, {"lead", -99},    {"word", -99},
    {"state", -99}, {"big", -99}, {"hexall", -1}, {"plus", 7},  {"missing", -99}, {"quoted", -99},
};

class IniFileTest : public testing::Test {
 protected:
  TempFolder folder;
  std::string path = folder / "korrin.xn";
};

TEST_F(IniFileTest, ReadsLfAndCrlfFilesAlike) {
  for (const std::string& contents : {std::string(kSettings), WithCrlf(kSettings)}) {
    WriteFileBytes(path, contents);
    IniFile ini(path);
    for (const TextCase& c : kTextCases)
      EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected)
          << c.section << "/" << c.key
          << (contents.find('\r') != std::string::npos ? " CRLF" : " LF");
    for (const IntegerCase& c : kIntegerCases)
      EXPECT_EQ(ini.ReadInteger("WIN", c.key, -99), c.expected) << c.key;
  }
}

TEST_F(IniFileTest, AFileThatCannotBeReadGivesTheDefaults) {
  for (const std::string& unreadable :
       {folder / "missing.ini", folder.Path().string(), folder / "no/such/folder.ini"}) {
    IniFile ini(unreadable);
    EXPECT_EQ(ini.ReadString("WIN", "width", "d"), "d") << unreadable;
    EXPECT_EQ(ini.ReadInteger("WIN", "width", 5), 5) << unreadable;
  }
}

TEST_F(IniFileTest, TextValuesAreCutTo2047Characters) {
  std::string longValue(3000, 'x');
  longValue[2046] = 'L';
  WriteFileBytes(path, "[s]\nlong=" + longValue + "\nshort=" + std::string(2047, 'y') + "\n");
  IniFile ini(path);
  std::string read = ini.ReadString("s", "long", "");
  ASSERT_EQ(read.size(), 2047u);
  EXPECT_EQ(read.back(), 'L');
  EXPECT_EQ(ini.ReadString("s", "short", ""), std::string(2047, 'y'));
}

TEST_F(IniFileTest, OddFilesReadWithoutHarm) {
  std::mt19937 random(7);
  std::string garbage(256 << 10, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  const std::string huge(16 << 20, 'h');

  struct Case {
    const char* name;
    std::string contents;
    std::string expected;
  };
  const Case cases[] = {
      {"no final newline", "[s]\nk=v", "v"},
      {"no final newline after CR", "[s]\r\nk=v\r", "v"},
      {"binary garbage before", garbage + "\n[s]\nk=v\n", "v"},
      {"binary garbage after", "[s]\nk=v\n" + garbage, "v"},
      {"a huge line", "[s]\nhuge=" + huge + "\nk=v\n", "v"},
      {"nothing but garbage", garbage, "<default>"},
      {"empty", "", "<default>"},
      {"zero bytes", std::string("[s]\nk=v\0w\n", 10), std::string("v\0w", 3)},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path, c.contents);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("s", "k", "<default>"), c.expected) << c.name;
  }
  WriteFileBytes(path, "[s]\nhuge=" + huge + "\n");
  EXPECT_EQ(IniFile(path).ReadString("s", "huge", ""), huge.substr(0, 2047));
}

struct WriteCase {
  const char* name;
  const char* before;  // nullptr: no file
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

// A replaced line is written anew as key=value in the caller's spelling: "  width = 800 " becomes
// "WIDTH=1024", with its "\r\n" kept. Added lines take the line ending the file already uses.
// After a last line without an ending, a new key leaves the file without one, while a new section
// ends with one.
const WriteCase kWriteCases[] = {
    {"replaces the key's line in place, keeping every other byte",
     "; keep me\r\n[WIN]\r\n  width = 800 \r\nheight=600\r\nodd line\r\n\r\n[DDF]\r\nurl=x\r\n",
     "win", "WIDTH", "1024",
     "; keep me\r\n[WIN]\r\nWIDTH=1024\r\nheight=600\r\nodd line\r\n\r\n[DDF]\r\nurl=x\r\n"},
    {"adds a key at the end of its section, before the blank line",
     "[WIN]\nwidth=800\n\n[DDF]\nurl=x\n", "WIN", "state", "1",
     "[WIN]\nwidth=800\nstate=1\n\n[DDF]\nurl=x\n"},
    {"adds a key to a section that is the last line without an ending", "[DDF]\nurl=x\n[WIN]",
     "WIN", "state", "0", "[DDF]\nurl=x\n[WIN]\nstate=0"},
    {"adds a section at the end of a file without a final newline", "[DDF]\r\nurl=x", "FIRST_PIC",
     "FILE", "", "[DDF]\r\nurl=x\r\n[FIRST_PIC]\r\nFILE=\r\n"},
    {"writes into the first of two sections of a name", "[s]\na=1\n[S]\nb=2\n", "s", "b", "3",
     "[s]\na=1\nb=3\n[S]\nb=2\n"},
    {"creates a missing file", nullptr, "DDF", "url", "http://h/mirvale/ddf.txt",
     "[DDF]\nurl=http://h/mirvale/ddf.txt\n"},
    // Values that reading would trim or unquote go between quotes and read back as given.
    {"quotes a value with blanks around it", "[s]\nk=old\n", "s", "k", "  spaced ",
     "[s]\nk=\"  spaced \"\n"},
    {"quotes a value in quotes of its own", "[s]\n", "s", "k", "'single'", "[s]\nk=\"'single'\"\n"},
    {"quotes a value in double quotes", nullptr, "s", "k", "\"double\"", "[s]\nk=\"\"double\"\"\n"},
    {"quotes a value ending in a carriage return", "[s]\r\nk=1\r\n", "s", "k", "cr\r",
     "[s]\r\nk=\"cr\r\"\r\n"},
    {"leaves quotes inside a value as they are", "[s]\n", "s", "k", "say \"hi\"",
     "[s]\nk=say \"hi\"\n"},
};

TEST_F(IniFileTest, WritesChangeOnlyTheKeyAndKeepTheRestOfTheFile) {
  for (const WriteCase& c : kWriteCases) {
    std::filesystem::remove(path);
    if (c.before != nullptr) WriteFileBytes(path, c.before);
    IniFile ini(path);
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ReadFileBytes(path), c.after) << c.name;
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.value) << c.name;
  }
}

TEST_F(IniFileTest, AWriteKeepsTheFilesPermissionsAndLeavesNoTemporaryFile) {
  WriteFileBytes(path, "[WIN]\nwidth=1\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  IniFile(path).WriteInteger("WIN", "width", -5);
  EXPECT_EQ(ReadFileBytes(path), "[WIN]\nwidth=-5\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"korrin.xn"});
}

TEST_F(IniFileTest, ReadsComeFromOneParseAndFollowTheObjectsOwnWrites) {
  WriteFileBytes(path, "[WIN]\nwidth=800\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("WIN", "width", 0), 800);

  // Another writer changes the file: this object keeps what it read...
  IniFile(path).WriteInteger("WIN", "height", 600);
  EXPECT_EQ(ini.ReadInteger("WIN", "height", 0), 0);
  // ...until its own write, which starts from the file as it is now.
  ini.WriteInteger("WIN", "state", 1);
  EXPECT_EQ(ini.ReadInteger("WIN", "height", 0), 600);
  EXPECT_EQ(ini.ReadInteger("WIN", "state", 0), 1);
  EXPECT_EQ(ReadFileBytes(path), "[WIN]\nwidth=800\nheight=600\nstate=1\n");
}

TEST_F(IniFileTest, ARefusedWriteRaisesUnableToWrite) {
  const std::string aFolder = folder / "a folder";
  std::filesystem::create_directory(aFolder);
  const std::string aFile = folder / "plain";
  WriteFileBytes(aFile, "x");
  for (const std::string& refused :
       {folder / "no/such/folder/korrin.xn", aFolder, aFile + "/korrin.xn"}) {
    IniFile ini(refused);
    try {
      ini.WriteString("WIN", "width", "1");
      ADD_FAILURE() << "no error for " << refused;
    } catch (const IniWriteError& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to write to " + refused);
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(aFolder));
  EXPECT_TRUE(std::filesystem::is_empty(aFolder));
  EXPECT_EQ(ReadFileBytes(aFile), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST_F(IniFileTest, WritersOnTwoThreadsLoseNothing) {
  // The window and the update thread each open the file and write their own keys.
  auto writer = [this](const char* section) {
    IniFile ini(path);
    for (int i = 1; i <= 40; ++i) ini.WriteInteger(section, "count", i);
  };
  std::thread window(writer, "WIN");
  std::thread update(writer, "DDF");
  window.join();
  update.join();
  IniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("WIN", "count", 0), 40);
  EXPECT_EQ(ini.ReadInteger("DDF", "count", 0), 40);
}

}  // namespace

}  // namespace tessivar
