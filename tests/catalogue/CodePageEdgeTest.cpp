// Runs with the narrow code page set to CP936 (see CMakeLists.txt): the
// program's code page is decided once per process, so these cases live in an
// executable of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace

}  // namespace tessivar
