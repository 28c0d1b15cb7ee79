// Runs with the narrow code page set to CP936 (see CMakeLists.txt): the
// program's code page is decided once per process, so these cases live in an
// executable of their own.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/CatalogueStatements.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "platform/CodePage.h"
#include "support/CatalogueFixture.h"
#include "support/TempFolder.h"

namespace tessivar {

using fixture::kCatalogueSchema;
using fixture::QueryText;
using fixture::RunSql;
using testsupport::TempFolder;

namespace {

const platform::CodePage& Gbk() {
  static const platform::CodePage gbk("CP936");
  return gbk;
}

std::string InGbk(std::string_view utf8) {
  return Gbk().FromUtf8(utf8);
}

class Cp936Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::CodePage::Ansi().Name(), "CP936")
        << "run with TESSIVAR_CODEPAGE=CP936, as ctest does";
    // Hangul and the emoji have no place in GBK.
    RunSql(path, std::string(kCatalogueSchema) + R"(
      insert into pic_new values (1, '动物', '猫', NULL, 'http://h/d1', 'cat.swf', '猫한😀', NULL);
      insert into pic_new values (2, '植物', '猫', NULL, NULL, 'grass.swf', '草', NULL);
    )");
  }

  TempFolder folder;
  // Named from the directory file's GBK text, as the catalogue download names it.
  std::string path = folder / InGbk("动物.db");
};

TEST_F(Cp936Catalogue, ConvertsAtTheEdgeInBothDirections) {
  TSDatabase db;
  // A path is the file system's bytes: the file the download wrote is the one opened.
  ASSERT_TRUE(db.Open(path));
  TSRecordset rs(&db);

  ASSERT_TRUE(rs.Query(MovieUrlStatement(InGbk("动物"), InGbk("猫"))));
  EXPECT_EQ(rs.RecordCount, 1);
  EXPECT_EQ(rs.FieldAsString("URLT"), "cat.swf");
  rs.Close();

  ASSERT_TRUE(rs.Query(UncachedPicturesStatement(kCatalogueTable, InGbk("动物"), InGbk("猫"), "")));
  EXPECT_EQ(rs.RecordCount, 1);
  // Characters GBK cannot hold come back as "?", one per character.
  EXPECT_EQ(rs.FieldAsString("KT"), InGbk("猫") + "??");
  rs.Close();

  ASSERT_TRUE(rs.Query(RecordCachedPictureStatement(kCatalogueTable, InGbk("/缓存/1_猫.jpg"), 1)));
  rs.Close();
  EXPECT_EQ(QueryText(path, "select LCLT from pic_new where ID=1"), "/缓存/1_猫.jpg");
}

// What each row of `sql` reads as by definition: SQLite's UTF-16 form of its
// first column, up to the first NUL, in GBK; NULL gives "".
std::vector<std::string> ReadByDefinition(const std::string& path, std::string_view sql) {
  const fixture::Database db = fixture::OpenDatabase(path);
  const fixture::Statement stmt = fixture::Prepare(db.get(), sql);
  std::vector<std::string> texts;
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    const auto* wide = static_cast<const char16_t*>(sqlite3_column_text16(stmt.get(), 0));
    texts.push_back(wide == nullptr ? "" : Gbk().FromUtf16(wide));
  }
  return texts;
}

// A value is read as it is stored when it is ASCII and converted once for its
// column otherwise; either way it must read as its UTF-16 form converts, in a
// file of either text encoding. Each value comes three times, apart.
TEST(Cp936CatalogueTexts, EveryValueReadsAsItsUtf16FormConverts) {
  ASSERT_EQ(platform::CodePage::Ansi().Name(), "CP936");
  const std::string values[] = {
      "'plain ASCII'", "''", "NULL", "12", "2.5", "'猫'", "'猫한😀'", "'猫' || char(0) || '狗'",
      // Blobs read as text in the file's encoding, valid or not.
      "X'41420043'", "X'E78CAB'", "X'FF41'", "X'80'", "X'C3'", "X'EDA080'",
      // In a UTF-16 file: half of a surrogate pair, alone and before an "A".
      "cast(X'00D8' as text)", "cast(X'00D84100' as text)"};
  constexpr const char* kRows = "select v from t order by rowid";
  for (const char* encoding : {"UTF-8", "UTF-16le"}) {
    SCOPED_TRACE(encoding);
    TempFolder folder;
    const std::string path = folder / "texts.db";
    std::string sql = std::string("pragma encoding = '") + encoding + "'; create table t (v);";
    for (int round = 0; round < 3; ++round)
      for (const std::string& value : values) sql += "insert into t values (" + value + ");";
    RunSql(path, sql);
    const std::vector<std::string> expected = ReadByDefinition(path, kRows);
    ASSERT_EQ(expected.size(), 3 * std::size(values));

    TSDatabase db;
    ASSERT_TRUE(db.Open(path));
    TSRecordset rs(&db);
    ASSERT_TRUE(rs.Query(kRows));
    ASSERT_EQ(rs.RecordCount, static_cast<int32_t>(expected.size()));
    for (std::size_t row = 0; row < expected.size(); ++row) {
      EXPECT_EQ(rs.FieldAsString("v"), expected[row]) << "row " << row;
      rs.Next();
    }
    EXPECT_EQ(expected[0], "plain ASCII");
    EXPECT_EQ(expected[3], "12");
    EXPECT_EQ(expected[6], InGbk("猫") + "??");
    EXPECT_EQ(expected[7], InGbk("猫"));
  }
}

// A recordset keeps only so much of its conversions; the values past that
// still read right, the first time and when they come again.
TEST(Cp936CatalogueTexts, ManyLongNamesReadRightPastWhatIsKept) {
  TempFolder folder;
  const std::string path = folder / "names.db";
  RunSql(path, R"(
    create table t (v);
    with recursive n(i) as (select 0 union all select i + 1 from n limit 400)
      insert into t select (i % 200) || replace(printf('%.*c', 2000, 'x'), 'x', '猫') from n;
  )");
  std::string cats;
  for (int i = 0; i < 2000; ++i) cats += InGbk("猫");

  TSDatabase db;
  ASSERT_TRUE(db.Open(path));
  TSRecordset rs(&db);
  ASSERT_TRUE(rs.Query("select v from t order by rowid"));
  ASSERT_EQ(rs.RecordCount, 400);
  for (int row = 0; row < 400; ++row) {
    ASSERT_EQ(rs.FieldAsString("v"), std::to_string(row % 200) + cats) << "row " << row;
    rs.Next();
  }
}

}  // namespace

}  // namespace tessivar
