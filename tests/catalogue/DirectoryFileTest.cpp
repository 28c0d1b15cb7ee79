#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/DirectoryFile.h"
#include "platform/CodePage.h"
#include "support/CatalogueFixture.h"
#include "support/TempFolder.h"

namespace tessivar {

using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

class DirectoryFileTest : public ::testing::Test {
 protected:
  DirectoryFile Write(std::string_view text) {
    WriteFileBytes(path, text);
    return DirectoryFile(path);
  }

  TempFolder folder;
  std::string path = folder / "df.rar";
};

// The second block is headed [Bk2] and has keys such as TXT and DURL, so reading it as block 2
// shows that section and key names match in any case. Lines end in CR LF here and in a bare LF in
// the other tests; both must give the same clean values.
TEST_F(DirectoryFileTest, ReadsTheBlockBarAndOnlyTheCountedBlocks) {
  const DirectoryFile df = Write(
      "[BLOCK]\r\nnum=3\r\nw=120\r\nh=40\r\nsize=32\r\nspace=10\r\nleft=5\r\ntop=6\r\n"
      "[bk1]\r\ntxt=Scenery\r\ntype=0\r\ndb=scenery.db\r\nw=110\r\nh=130\r\nleft=12\r\n"
      "space=8\r\nsize=90\r\ndurl=http://h/scenery.rar\r\nmurl=http://h/s.png\r\nimg=s.png\r\n"
      "[Bk2]\r\nTXT=Movies\r\nType=1\r\nDB=movies.db\r\nDURL=http://h/movies.rar\r\n"
      "[bk4]\r\ntxt=Never\r\ndb=never.db\r\n");

  EXPECT_EQ(
      df.BlockBar(),
      (BlockBarLayout{.num = 3, .w = 120, .h = 40, .size = 32, .space = 10, .left = 5, .top = 6}));
  EXPECT_EQ(df.Block(1), (BlockSection{.txt = "Scenery",
                                       .type = 0,
                                       .db = "scenery.db",
                                       .w = 110,
                                       .h = 130,
                                       .left = 12,
                                       .space = 8,
                                       .size = 90,
                                       .durl = "http://h/scenery.rar",
                                       .murl = "http://h/s.png",
                                       .img = "s.png"}));
  // [Bk2] gives no sizes, so those fields stay at their defaults. This also shows that nothing
  // carries over from the block before it: the size of 90 belongs to block 1 only.
  BlockSection movies;
  movies.txt = "Movies";
  movies.type = 1;
  movies.db = "movies.db";
  movies.durl = "http://h/movies.rar";
  EXPECT_EQ(df.Block(2), movies);
  // bk3 is missing: the third block takes every default, bk4 plays no part.
  EXPECT_EQ(df.Block(3), BlockSection{});
}

TEST_F(DirectoryFileTest, AMissingOrEmptyFileGivesEveryDefault) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "empty file" : "missing file");
    if (exists) WriteFileBytes(path, "");
    const DirectoryFile df(path);
    EXPECT_EQ(df.BlockBar(), BlockBarLayout{});
    EXPECT_EQ(df.BlockBar().num, 0);
    EXPECT_EQ(df.Block(1), BlockSection{});
    FirstPictureSection firstPicture;
    firstPicture.downloadName = "sp.jpg";
    EXPECT_EQ(df.FirstPicture(), firstPicture);
    EXPECT_EQ(df.NextDirectoryUrl(), "");
    EXPECT_TRUE(df.StatusTexts().empty());
    EXPECT_EQ(df.App().ver, 1000);
    EXPECT_EQ(df.App(), AppSection{});
    EXPECT_EQ(df.Updater().ver, 0);
    EXPECT_EQ(df.Updater().verToRecord, 1000);
    EXPECT_EQ(df.Updater(), UpdaterSection{});
  }
}

TEST_F(DirectoryFileTest, AnIntegerThatIsNotANumberGivesItsDefault) {
  const DirectoryFile df = Write(
      "[BLOCK]\nnum=three\nw=wide\nh=\n"
      "[bk1]\ntype=movie\nsize=big\n"
      "[app]\nver=new\n"
      "[update]\nver=v2\n");
  // An empty value counts as no number too, so "h=" gives 30. Text that merely contains a digit
  // does not yield that digit: "v2" leaves ver at 0.
  const BlockBarLayout bar = df.BlockBar();
  EXPECT_EQ(bar.num, 0);
  EXPECT_EQ(bar.w, 100);
  EXPECT_EQ(bar.h, 30);
  EXPECT_EQ(df.Block(1).type, 0);
  EXPECT_EQ(df.Block(1).size, 100);
  EXPECT_EQ(df.App().ver, 1000);
  EXPECT_EQ(df.Updater().ver, 0);
  EXPECT_EQ(df.Updater().verToRecord, 1000);
}

// The count decides how many buttons and catalogue workers the window makes.
TEST_F(DirectoryFileTest, TheBlockCountIsBoundedAtOneThousand) {
  // Only the upper end is bounded. 1001 is cut to 1000, but -5 comes back as it is, so code that
  // uses the count has to cope with a negative one.
  const struct {
    const char* num;
    int read;
  } cases[] = {
      {"2147483647", 1000}, {"1001", 1000}, {"1000", 1000}, {"999", 999}, {"-5", -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.num);
    EXPECT_EQ(Write(std::string("[BLOCK]\nnum=") + c.num + "\n").BlockBar().num, c.read);
  }
}

TEST_F(DirectoryFileTest, ReadsTheUpdateSections) {
  const DirectoryFile df = Write(
      "[FIRST_PIC]\nname=start.jpg\ntext=Today\nurl=http://h/start.jpg\n"
      "[DDF]\nurl=http://h/next/ddf.txt\n"
      "[app]\nver=1011\nurl=http://h/korrin.etd\nsig=c2ln\n"
      "[update]\nver=7\nurl=http://h/update.bin\nname=update.exe\nsig=dXBk\n");
  // A usable name key fills both name and downloadName with the same text.
  EXPECT_EQ(df.FirstPicture(), (FirstPictureSection{.name = "start.jpg",
                                                    .downloadName = "start.jpg",
                                                    .text = "Today",
                                                    .url = "http://h/start.jpg"}));
  EXPECT_EQ(df.NextDirectoryUrl(), "http://h/next/ddf.txt");
  EXPECT_EQ(df.App(), (AppSection{.ver = 1011, .url = "http://h/korrin.etd", .sig = "c2ln"}));
  EXPECT_EQ(df.Updater(), (UpdaterSection{.ver = 7,
                                          .verToRecord = 7,
                                          .url = "http://h/update.bin",
                                          .name = "update.exe",
                                          .sig = "dXBk"}));
}

// Texts are taken from text0 upwards until a key is missing or its value is empty. In the first
// case text2 is absent, so text3 is not reached. In the last, text10 would be the eleventh text
// and is dropped.
TEST_F(DirectoryFileTest, StatusTextsStopAtTheFirstGapAndAtTen) {
  const struct {
    const char* what;
    const char* file;
    std::vector<std::string> texts;
  } cases[] = {
      {"gap after two", "[status]\ntext0=a\ntext1=b\ntext3=d\n", {"a", "b"}},
      {"empty value ends", "[status]\ntext0=a\ntext1=\ntext2=c\n", {"a"}},
      {"no text0", "[status]\ntext1=b\n", {}},
      {"at most ten",
       "[status]\ntext0=0\ntext1=1\ntext2=2\ntext3=3\ntext4=4\ntext5=5\ntext6=6\ntext7=7\n"
       "text8=8\ntext9=9\ntext10=10\n",
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(c.file).StatusTexts(), c.texts) << c.what;
}

// A backslash counts as a folder separator like a slash, so "sub\a.db" is refused as well. A
// refused start picture name leaves downloadName empty; the "sp.jpg" fallback is only for an
// absent key.
TEST_F(DirectoryFileTest, NamesThatAreNotPlainReadAsMissing) {
  const DirectoryFile df = Write(
      "[BLOCK]\nnum=2\n"
      "[bk1]\ndb=../korrin.xn\nimg=/etc/passwd\n"
      "[bk2]\ndb=sub\\a.db\nimg=..\n"
      "[FIRST_PIC]\nname=../../start.jpg\n"
      "[update]\nname=/usr/bin/update\n");
  EXPECT_EQ(df.Block(1).db, "");
  EXPECT_EQ(df.Block(1).img, "");
  EXPECT_EQ(df.Block(2).db, "");
  EXPECT_EQ(df.Block(2).img, "");
  EXPECT_EQ(df.FirstPicture().name, "");
  EXPECT_EQ(df.FirstPicture().downloadName, "");
  EXPECT_EQ(df.Updater().name, "");
}

// A refused start picture name is missing for the settings file as well as
// for the download; the updater may keep its own name in any spelling.
TEST_F(DirectoryFileTest, ReservedNamesReadAsMissingWhereverTheServerGivesThem) {
  const DirectoryFile df = Write(
      "[BLOCK]\nnum=1\n"
      "[bk1]\ndb=KORRIN.XN\nimg=qt.conf\n"
      "[FIRST_PIC]\nname=Qt6.conf\nurl=http://h/start.jpg\n"
      "[update]\nname=korrin.new\n");
  EXPECT_EQ(df.Block(1).db, "");
  EXPECT_EQ(df.Block(1).img, "");
  EXPECT_EQ(df.FirstPicture().name, "");
  EXPECT_EQ(df.FirstPicture().downloadName, "");
  EXPECT_EQ(df.Updater().name, "");

  // "start" has no picture extension, so it is refused, and the whole section equals the default
  // one.
  EXPECT_EQ(Write("[FIRST_PIC]\nname=start\n").FirstPicture(), FirstPictureSection{});
  // The updater's name is returned in the spelling the file gave it, not in lower case.
  EXPECT_EQ(Write("[update]\nname=Update.exe\n").Updater().name, "Update.exe");
}

// A key that is present but empty differs from an absent one: here downloadName is "", where an
// absent key gives "sp.jpg".
TEST_F(DirectoryFileTest, AnEmptyFirstPictureNameStaysEmptyForTheDownload) {
  const DirectoryFile df = Write("[FIRST_PIC]\nname=\nurl=http://h/start.jpg\n");
  EXPECT_EQ(df.FirstPicture().name, "");
  EXPECT_EQ(df.FirstPicture().downloadName, "");
}

// The code page is made by name, so the test does not depend on the one the process runs with. The
// name 风景.db also shows that bytes outside ASCII do not make a file name less plain.
TEST_F(DirectoryFileTest, GbkCaptionsComeBackAsWritten) {
  const platform::CodePage gbk("CP936");
  const DirectoryFile df =
      Write(gbk.FromUtf8("[BLOCK]\nnum=2\n[bk1]\ntxt=风景\ndb=风景.db\n[bk2]\ntxt=电影\ntype=1\n"
                         "[FIRST_PIC]\ntext=今日图片\n[status]\ntext0=欢迎使用\ntext1=数据库\n"));
  EXPECT_EQ(gbk.ToUtf8(df.Block(1).txt), "风景");
  EXPECT_EQ(gbk.ToUtf8(df.Block(1).db), "风景.db");
  EXPECT_EQ(gbk.ToUtf8(df.Block(2).txt), "电影");
  EXPECT_EQ(df.Block(2).type, 1);
  EXPECT_EQ(gbk.ToUtf8(df.FirstPicture().text), "今日图片");
  const std::vector<std::string> status = df.StatusTexts();
  // Fatal on a wrong size, because the next lines index both elements.
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(gbk.ToUtf8(status[0]), "欢迎使用");
  EXPECT_EQ(gbk.ToUtf8(status[1]), "数据库");
  // The narrow texts are the file's own bytes, not converted.
  EXPECT_EQ(df.Block(1).txt, "\xB7\xE7\xBE\xB0");
}

}  // namespace

}  // namespace tessivar
