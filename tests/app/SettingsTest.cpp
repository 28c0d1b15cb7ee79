/*
 * Checks what the program reads from its settings file, what it writes there, and which defaults
 * stand in for absent or unusable values. Each test points AppFolder at a fresh temporary folder,
 * writes the file's raw text and reads it through the settings functions. Write tests go the other
 * way and then read back, looking at the raw text too where layout or spelling matters. The
 * readers are expected to see a rewritten file at once, which lets the tables replace it for each
 * case. Refused writes must raise an error, while damaged contents must still read as usable
 * values.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "AppTestSupport.h"
#include "app/Environment.h"
#include "platform/IniFile.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace tessivar {

// Lets a failed comparison show the geometry.
void PrintTo(const WindowGeometry& g, std::ostream* out) {
  *out << (g.maximised ? "maximised " : "normal ") << g.width << "x" << g.height;
}

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// The screen size less 400 and 200, which gives 1520 by 880; these two numbers recur below
// wherever a stored size is not used.
const WindowGeometry kDefaultGeometry{false, kScreenWidth - 400, kScreenHeight - 200};
const char* const kBuiltInUrl = "http://127.0.0.1:8080/mirvale/ddf.txt";

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    // The settings path follows AppFolder, so this one assignment moves all reads and writes into
    // the temporary folder.
    AppFolder = folder.Slashed();
    DefaultDirectoryUrl = kBuiltInUrl;
  }

  void WriteFile(const std::string& name, const std::string& contents) {
    // Binary mode keeps "\r\n" as written, and opening truncates, so no text of an earlier case
    // remains.
    std::ofstream(folder.Slashed() + name, std::ios::binary) << contents;
  }
  void WriteSettings(const std::string& contents) { WriteFile("korrin.xn", contents); }
  std::string SettingsText() const {
    std::ifstream in(SettingsFilePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  apptest::SavedEnvironment saved;
  testsupport::TempFolder folder;
};

TEST_F(SettingsTest, AMissingFileGivesEveryDefault) {
  EXPECT_EQ(SettingsFilePath(), folder.Slashed() + "korrin.xn");
  EXPECT_EQ(ReadDirectoryUrl(), kBuiltInUrl);
  EXPECT_FALSE(ReadFirstPicture());
  // With no file there is no stored size, so the screen's dimensions alone decide the result.
  EXPECT_EQ(ReadWindowGeometry(kScreenWidth, kScreenHeight), kDefaultGeometry);
  EXPECT_EQ(ReadUpdaterVersion(), 0);
}

TEST_F(SettingsTest, WindowGeometryAtStartUp) {
  // Only state=1 means maximised, and the stored 800 is then ignored in favour of 1520 by 880.
  // Numbers are not limited to the screen: -5 and 99999 come back as they are. 0x400 reads as
  // 1024, while "abc" or an empty value gives the default for that one dimension. Section and key
  // names match in any case.
  const struct {
    const char* contents;
    WindowGeometry geometry;
  } cases[] = {
      {"[WIN]\nstate=1\nwidth=800\n", {true, 1520, 880}},
      {"[WIN]\nwidth=800\nheight=600\nstate=0\n", {false, 800, 600}},
      {"[WIN]\nstate=2\nwidth=-5\nheight=99999\n", {false, -5, 99999}},
      {"[win]\nWIDTH=0x400\nHeight=abc\n", {false, 1024, 880}},
      {"[WIN]\nwidth=\nheight=600\n", {false, 1520, 600}},
  };
  for (const auto& c : cases) {
    WriteSettings(c.contents);
    EXPECT_EQ(ReadWindowGeometry(kScreenWidth, kScreenHeight), c.geometry) << c.contents;
  }
}

TEST_F(SettingsTest, DirectoryUrl) {
  // An absent key and an empty one differ: the first gives the built-in address, the second an
  // empty address. The carriage return of a Windows line end is not part of the value.
  const struct {
    const char* contents;
    const char* url;
  } cases[] = {
      {"[WIN]\nstate=0\n", kBuiltInUrl},
      {"[DDF]\nurl=\n", ""},
      {"[ddf]\nURL=http://127.0.0.1:9000/other/ddf.txt\r\n", "http://127.0.0.1:9000/other/ddf.txt"},
  };
  for (const auto& c : cases) {
    WriteSettings(c.contents);
    EXPECT_EQ(ReadDirectoryUrl(), c.url) << c.contents;
  }
}

TEST_F(SettingsTest, ExtraCaFile) {
  const struct {
    std::string contents;
    std::string file;
  } cases[] = {
      {"[DDF]\nurl=\n", ""},
      {"[NET]\ncafile=\n", ""},
      {"[net]\nCAFILE=/etc/tessivar/private-ca.crt\n", "/etc/tessivar/private-ca.crt"},
      // A relative name is the program's own, not the working folder's.
      {"[NET]\ncafile=certs/private-ca.crt\n", folder.Slashed() + "certs/private-ca.crt"},
  };
  for (const auto& c : cases) {
    WriteSettings(c.contents);
    EXPECT_EQ(ReadExtraCaFile(), c.file) << c.contents;
  }
}

TEST_F(SettingsTest, CacheLimitInMebibytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  // The limit is a whole number of MiB. Zero, negative, fractional, non-numeric and overflowing
  // values all fall back to the default instead of being clamped or partly read: "1.5" does not
  // become 1. The largest accepted value here, 2147483647 MiB, is 2251799812636672 bytes, so the
  // product needs 64 bits.
  const struct {
    const char* contents;
    std::uint64_t limit;
  } cases[] = {
      {"", kDefaultCacheLimit},
      {"[CACHE]\nlimit=512\n", 512 * kMiB},
      {"[cache]\nLIMIT=1\n", kMiB},
      {"[CACHE]\nlimit=2147483647\n", 2147483647 * kMiB},
      {"[CACHE]\nlimit=0\n", kDefaultCacheLimit},
      {"[CACHE]\nlimit=-5\n", kDefaultCacheLimit},
      {"[CACHE]\nlimit=lots\n", kDefaultCacheLimit},
      {"[CACHE]\nlimit=\n", kDefaultCacheLimit},
      {"[CACHE]\nlimit=1.5\n", kDefaultCacheLimit},
      {"[CACHE]\nlimit=99999999999999999999\n", kDefaultCacheLimit},
  };
  // This is 2048 MiB, pinned as a number because the table compares only with the constant and
  // would follow it if it changed.
  EXPECT_EQ(kDefaultCacheLimit, std::uint64_t{2147483648});
  for (const auto& c : cases) {
    WriteSettings(c.contents);
    EXPECT_EQ(ReadCacheLimit(), c.limit) << c.contents;
  }
}

TEST_F(SettingsTest, FirstPictureOnlyWhenItsFileExists) {
  WriteFile("sp.jpg", "picture");
  // A folder with a picture's name exists on disk but is no file, so it must not count as a first
  // picture.
  std::filesystem::create_directory(folder.Slashed() + "folder.jpg");
  const struct {
    const char* contents;
    bool shown;
  } cases[] = {
      {"[FIRST_PIC]\nFILE=sp.jpg\ntext=Caption\n", true},
      {"[FIRST_PIC]\nFILE=missing.jpg\ntext=Caption\n", false},
      {"[FIRST_PIC]\nFILE=\ntext=Caption\n", false},
      {"[FIRST_PIC]\ntext=Caption\n", false},
      {"[FIRST_PIC]\nFILE=folder.jpg\ntext=Caption\n", false},
  };
  for (const auto& c : cases) {
    WriteSettings(c.contents);
    const auto picture = ReadFirstPicture();
    // Fatal on a mismatch, so the caption and path are compared only in a case whose outcome was
    // the expected one.
    ASSERT_EQ(picture.has_value(), c.shown) << c.contents;
    if (picture) {
      EXPECT_EQ(picture->file, folder.Slashed() + "sp.jpg");
      EXPECT_EQ(picture->caption, "Caption");
    }
  }
}

TEST_F(SettingsTest, TheExitPathWritesTheWindowAndKeepsTheRest) {
  WriteSettings("[DDF]\nurl=http://127.0.0.1:9000/ddf.txt\n[update]\nver=1003\n");
  WriteWindowGeometry(1024, 700, false);
  // The parentheses are needed: the preprocessor does not treat braces as grouping and would split
  // the macro's arguments at the commas inside them.
  EXPECT_EQ(ReadWindowGeometry(kScreenWidth, kScreenHeight), (WindowGeometry{false, 1024, 700}));
  const auto text = SettingsText();
  EXPECT_LT(text.find("width=1024"), text.find("height=700"));
  EXPECT_LT(text.find("height=700"), text.find("state=0"));

  WriteWindowGeometry(1920, 1040, true);
  // Only the state is used from a maximised window: the size read back is the default one,
  // although the next check finds the written width in the file.
  EXPECT_EQ(ReadWindowGeometry(kScreenWidth, kScreenHeight), (WindowGeometry{true, 1520, 880}));
  EXPECT_NE(SettingsText().find("width=1920"), std::string::npos);
  EXPECT_EQ(ReadDirectoryUrl(), "http://127.0.0.1:9000/ddf.txt");
  EXPECT_EQ(ReadUpdaterVersion(), 1003);
}

TEST_F(SettingsTest, TheUpdateThreadWritesKeepTheWindowSection) {
  WriteSettings("[WIN]\nwidth=800\nheight=600\nstate=0\n");
  WriteFile("sp.jpg", "picture");
  // The picture is given by name alone, and it is found because "sp.jpg" was put into the
  // application folder first.
  WriteServerPublished("sp.jpg", "Today", "http://127.0.0.1:9000/ddf.txt");
  const auto picture = ReadFirstPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->caption, "Today");
  EXPECT_EQ(ReadDirectoryUrl(), "http://127.0.0.1:9000/ddf.txt");

  WriteUpdaterVersion(1012);
  EXPECT_EQ(ReadUpdaterVersion(), 1012);

  // A directory file without these keys switches content off for the next start.
  WriteServerPublished("", "", "");
  EXPECT_FALSE(ReadFirstPicture());
  // The address was written as an empty value and so hides the built-in one; had the key been
  // removed, the built-in address would come back.
  EXPECT_EQ(ReadDirectoryUrl(), "");
  EXPECT_EQ(ReadWindowGeometry(kScreenWidth, kScreenHeight), (WindowGeometry{false, 800, 600}));
  EXPECT_EQ(ReadUpdaterVersion(), 1012);
}

// Once the directory file comes over https, the next one must too: a server
// or anyone on its path may not move the program to plain HTTP for good. The
// built-in address is http, so a first https address is taken.
TEST_F(SettingsTest, TheNextDirectoryUrlNeverLeavesHttps) {
  struct Case {
    const char* stored;  // nullptr: none stored, the built-in one is in use
    const char* next;
    bool written;
  };
  // The scheme is compared in any case, so "HTTPS" counts as https and "Http" as plain. With https
  // stored, an address without a scheme or with another one is refused too, but an empty one is
  // accepted, since it switches the download off and does not move it elsewhere.
  const Case cases[] = {
      {"https://a.test/ddf.txt", "http://b.test/ddf.txt", false},
      {"HTTPS://a.test/ddf.txt", "Http://a.test/ddf.txt", false},
      {"https://a.test/ddf.txt", "b.test/ddf.txt", false},
      {"https://a.test/ddf.txt", "ftp://b.test/ddf.txt", false},
      {"https://a.test/ddf.txt", "https://b.test/ddf.txt", true},
      {"https://a.test/ddf.txt", "HTTPS://b.test/ddf.txt", true},
      {"https://a.test/ddf.txt", "", true},
      {"http://a.test/ddf.txt", "https://b.test/ddf.txt", true},
      {"http://a.test/ddf.txt", "http://b.test/ddf.txt", true},
      {nullptr, "http://b.test/ddf.txt", true},
      {nullptr, "https://b.test/ddf.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "(built in)") + " -> " + c.next);
    // An empty file stands for no stored address, which lets the built-in http one apply.
    WriteSettings(c.stored ? std::string("[DDF]\nurl=") + c.stored + "\n" : "");
    // Read before the write, because a refused address must leave exactly this value in use.
    const std::string before = ReadDirectoryUrl();
    // Capturing has to start before the write: a refusal is expected to log one entry, an accepted
    // address none.
    const testsupport::LogCapture log(std::nullopt);
    WriteServerPublished("sp.jpg", "Today", c.next);
    EXPECT_EQ(ReadDirectoryUrl(), c.written ? c.next : before);
    EXPECT_EQ(log.Entries().size(), c.written ? 0u : 1u);
    // The rest of what the directory file publishes is written all the same.
    EXPECT_NE(SettingsText().find("FILE=sp.jpg"), std::string::npos);
  }
}

TEST_F(SettingsTest, SignaturesAreRecordedWithTheVersionTheyWereCheckedFor) {
  EXPECT_EQ(ReadUpdaterSignature(), RecordedSignature{});
  EXPECT_EQ(ReadNewProgramSignature(), RecordedSignature{});
  // Both signatures are written before either is read back, so a shared key would show up as the
  // second overwriting the first.
  WriteUpdaterSignature({"dXBk", 3});
  WriteNewProgramSignature({"YXBw", 1011});
  EXPECT_EQ(ReadUpdaterSignature(), (RecordedSignature{"dXBk", 3}));
  EXPECT_EQ(ReadNewProgramSignature(), (RecordedSignature{"YXBw", 1011}));
  // The raw text fixes the section, the spelling and the order of the keys, which reading back
  // through the same code could not reveal.
  EXPECT_NE(SettingsText().find("[app]\nsig=YXBw\nsigver=1011\n"), std::string::npos)
      << SettingsText();
}

TEST_F(SettingsTest, ARefusedWriteRaisesUnableToWrite) {
  // Each writer is tried in both folders, six attempts in all, and each has to raise the error
  // itself.
  const std::function<void()> writers[] = {
      [] { WriteWindowGeometry(800, 600, false); },
      [] { WriteServerPublished("sp.jpg", "", ""); },
      [] { WriteUpdaterVersion(1001); },
  };
  const std::string folders[] = {
      folder.Slashed() + "missing-folder/",  // the folder does not exist
      folder.Slashed() + "taken/",           // korrin.xn there is a folder
  };
  // A folder now occupies the settings file's own path, so the file cannot be opened for writing
  // although its parent exists.
  std::filesystem::create_directories(folder.Slashed() + "taken/korrin.xn");
  for (const auto& appFolder : folders) {
    AppFolder = appFolder;
    for (const auto& write : writers) {
      try {
        write();
        // Not fatal, so the remaining writers and folders are still tried.
        ADD_FAILURE() << "no error for " << appFolder;
      } catch (const platform::IniWriteError& error) {
        // The message must name the full path that was refused, not just the file.
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + appFolder + "korrin.xn");
      }
    }
  }
}

TEST_F(SettingsTest, ADamagedFileReadsWithoutACrash) {
  // With a fixed seed this generator yields the same sequence on any platform, so a failure can be
  // repeated.
  std::mt19937 random(7);
  std::string garbage(64 * 1024, '\0');
  for (auto& byte : garbage) byte = static_cast<char>(random());
  // One line of 3 MiB without a break, followed in the "huge" case by 50000 small sections; [WIN]
  // comes last and must still be found.
  const std::string longLine(3 * 1024 * 1024, 'x');
  std::string manyLines;
  for (int i = 0; i < 50000; ++i) manyLines += "[s" + std::to_string(i) + "]\nk=v\n";

  // Damage costs only what it touches: in the case cut at "[DD", the width 800 before it is read,
  // the missing height becomes 880, and the unfinished section supplies no address.
  const struct {
    const char* name;
    std::string contents;
    WindowGeometry geometry;
  } cases[] = {
      {"binary garbage", garbage, kDefaultGeometry},
      {"huge", longLine + "\n" + manyLines + "[WIN]\nwidth=800\nheight=600\n", {false, 800, 600}},
      {"no final newline", "[WIN]\nheight=600\nwidth=800", {false, 800, 600}},
      {"cut inside a section name", "[WIN]\nwidth=800\n[DD", {false, 800, 880}},
  };
  for (const auto& c : cases) {
    WriteSettings(c.contents);
    EXPECT_EQ(ReadWindowGeometry(kScreenWidth, kScreenHeight), c.geometry) << c.name;
    EXPECT_EQ(ReadDirectoryUrl(), kBuiltInUrl) << c.name;
    EXPECT_FALSE(ReadFirstPicture()) << c.name;
  }
}

}  // namespace

}  // namespace tessivar
