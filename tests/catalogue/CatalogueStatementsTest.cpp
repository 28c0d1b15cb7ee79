#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/CatalogueStatements.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "support/CatalogueFixture.h"
#include "support/TempFolder.h"

namespace tessivar {

using fixture::kCatalogueSchema;
using fixture::QueryText;
using fixture::RunSql;
using testsupport::TempFolder;

namespace {

// Blanks and letter case count, down to the double blanks and the one at the end. A quote inside a
// value is doubled, so a'b' becomes 'a''b'''. An empty T2 or T3 drops only its own condition, but
// an empty T1 drops the whole head with it: what remains is "and T2='Cats' " or nothing at all,
// which is no statement.
TEST(CatalogueStatements, TextsAreExact) {
  const std::string t = std::string(kCatalogueTable);
  const struct {
    std::string built;
    const char* expected;
  } cases[] = {
      {GridCellsStatement(),
       "select ID,T2,durl from pic_new where (durl notnull and  durl<>'') order by id desc"},
      {ButtonImagesStatement(),
       "select ID,DURL from pic_new where (durl notnull and  durl<>'') order by id desc"},
      {MovieUrlStatement("Animals", "Cats"),
       "Select distinct URLT From  pic_new where t1='Animals' and t2='Cats'"},
      {MovieUrlStatement("It's", "a'b'"),
       "Select distinct URLT From  pic_new where t1='It''s' and t2='a''b'''"},
      {CachedPicturesStatement(t, "Animals", "Cats", ""),
       "select ID,KT,LCLT from pic_new where LCLT<>'' and T1='Animals' and T2='Cats' "},
      {CachedPicturesStatement(t, "Animals", "", ""),
       "select ID,KT,LCLT from pic_new where LCLT<>'' and T1='Animals' "},
      {CachedPicturesStatement(t, "Animals", "Cats", "Deep"),
       "select ID,KT,LCLT from pic_new where LCLT<>'' and T1='Animals' and T2='Cats' and "
       "T3='Deep' "},
      {CachedPicturesStatement(t, "Animals", "", "Deep"),
       "select ID,KT,LCLT from pic_new where LCLT<>'' and T1='Animals' and T3='Deep' "},
      {CachedPicturesStatement(t, "", "Cats", ""), "and T2='Cats' "},
      {CachedPicturesStatement(t, "", "", ""), ""},
      {UncachedPicturesStatement(t, "Animals", "Cats", ""),
       "select ID,URLT,KT from pic_new where (LCLT is NULL or  LCLT='') and T1='Animals' and "
       "T2='Cats' "},
      {UncachedPicturesStatement(t, "Animals", "", ""),
       "select ID,URLT,KT from pic_new where (LCLT is NULL or  LCLT='') and T1='Animals' "},
      {UncachedPicturesStatement(t, "Animals", "Tom's", "Deep"),
       "select ID,URLT,KT from pic_new where (LCLT is NULL or  LCLT='') and T1='Animals' and "
       "T2='Tom''s' and T3='Deep' "},
      {UncachedPicturesStatement(t, "", "Cats", ""), "and T2='Cats' "},
      {RecordCachedPictureStatement(t, "/tessivarcache/12_a.jpg", 12),
       "update pic_new set LCLT='/tessivarcache/12_a.jpg' where ID=12"},
      {RecordCachedPictureStatement(t, "/c/o'neil.jpg", -3),
       "update pic_new set LCLT='/c/o''neil.jpg' where ID=-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

class CatalogueStatementsOnCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    RunSql(path, std::string(kCatalogueSchema) + R"(
      insert into pic_new values (1, 'Animals', 'Cats', NULL, 'http://h/d1', 'u1', 'c1', NULL);
      insert into pic_new values (2, 'Animals', 'Cats', NULL, NULL, 'u2', 'c2', '');
      insert into pic_new values (3, 'Animals', 'Cats', NULL, '', 'u3', 'c3', '/c/3.jpg');
      insert into pic_new values (4, 'Plants', 'Cats', NULL, 'http://h/d4', 'u4', 'p4', '/c/4.jpg');
      insert into pic_new values (5, 'Plants', 'Cats', NULL, NULL, 'u5', 'p5', NULL);
      insert into pic_new values (6, 'Animals', 'Tom''s', NULL, 'http://h/d6', 'm6.swf', 't6', NULL);
      insert into pic_new values (7, 'Animals', 'Tom''s', NULL, NULL, 'm6.swf', 't7', '/c/7.jpg');
      insert into pic_new values (8, 'Sea', 'Fish', 'Deep', NULL, 'u8', 'f8', '/c/8.jpg');
      insert into pic_new values (9, 'Sea', 'Fish', 'Shallow', NULL, 'u9', 'f9', '/c/9.jpg');
    )");
    ASSERT_TRUE(db.Open(path));
  }

  // The IDs of every row, in the order the statement delivers them; empty
  // when the statement does not prepare.
  std::vector<int32_t> Ids(const std::string& sql) {
    TSRecordset rs(&db);
    std::vector<int32_t> ids;
    if (!rs.Query(sql)) return ids;
    for (int32_t i = 0; i < rs.RecordCount; ++i, rs.Next()) ids.push_back(rs.FieldAsInteger("ID"));
    return ids;
  }

  // The picture statements have no "order by", so SQL promises no order and the IDs are sorted
  // before comparison.
  std::vector<int32_t> SortedIds(const std::string& sql) {
    std::vector<int32_t> ids = Ids(sql);
    std::ranges::sort(ids);
    return ids;
  }

  const std::string table = std::string(kCatalogueTable);
  TempFolder folder;
  std::string path = folder / "block.db";
  TSDatabase db;
};

TEST_F(CatalogueStatementsOnCatalogue, FindTheRowsOfTheirSelection) {
  using IdList = std::vector<int32_t>;
  const struct {
    const char* what;
    IdList found;
    IdList expected;
  } cases[] = {
      {"grid: durl set, highest ID first", Ids(GridCellsStatement()), {6, 4, 1}},
      {"button images likewise", Ids(ButtonImagesStatement()), {6, 4, 1}},
      {"cached: LCLT set", SortedIds(CachedPicturesStatement(table, "Animals", "Cats", "")), {3}},
      {"uncached: LCLT NULL or ''",
       SortedIds(UncachedPicturesStatement(table, "Animals", "Cats", "")),
       {1, 2}},
      {"the same T2 in another block stays apart",
       SortedIds(CachedPicturesStatement(table, "Plants", "Cats", "")),
       {4}},
      {"uncached in the other block",
       SortedIds(UncachedPicturesStatement(table, "Plants", "Cats", "")),
       {5}},
      {"empty T2: the T1 condition alone",
       SortedIds(CachedPicturesStatement(table, "Animals", "", "")),
       {3, 7}},
      {"a T2 with a quote finds its cached rows",
       SortedIds(CachedPicturesStatement(table, "Animals", "Tom's", "")),
       {7}},
      {"a T2 with a quote finds its uncached rows",
       SortedIds(UncachedPicturesStatement(table, "Animals", "Tom's", "")),
       {6}},
      {"T3 set narrows further",
       SortedIds(CachedPicturesStatement(table, "Sea", "Fish", "Deep")),
       {8}},
      {"empty T1: does not prepare", Ids(CachedPicturesStatement(table, "", "Cats", "")), {}},
      {"empty T1 and T2: does not prepare", Ids(UncachedPicturesStatement(table, "", "", "")), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
}

TEST_F(CatalogueStatementsOnCatalogue, MovieUrlOfACategoryWithAQuote) {
  TSRecordset rs(&db);
  ASSERT_TRUE(rs.Query(MovieUrlStatement("Animals", "Tom's")));
  EXPECT_EQ(rs.RecordCount, 1);
  EXPECT_EQ(rs.FieldAsString("URLT"), "m6.swf");
  ASSERT_TRUE(rs.Query(MovieUrlStatement("Plants", "Tom's")));
  EXPECT_EQ(rs.RecordCount, 0);
}

TEST_F(CatalogueStatementsOnCatalogue, RecordsACachedPathWithAQuote) {
  TSRecordset rs(&db);
  EXPECT_TRUE(rs.Query(RecordCachedPictureStatement(table, "/c/o'neil 5.jpg", 5)));
  rs.Close();
  EXPECT_EQ(QueryText(path, "select LCLT from pic_new where ID=5"), "/c/o'neil 5.jpg");
  EXPECT_EQ(SortedIds(CachedPicturesStatement(table, "Plants", "Cats", "")),
            (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(QueryText(path, "select count(*) from pic_new where LCLT is NULL"), "2");
}

}  // namespace

}  // namespace tessivar
