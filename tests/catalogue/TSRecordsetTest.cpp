#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "catalogue/CatalogueBounds.h"
#include "catalogue/CatalogueStatements.h"
#include "catalogue/HostileCatalogues.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "support/CatalogueFixture.h"
#include "support/TempFolder.h"

namespace tessivar {

using fixture::kCatalogueSchema;
using fixture::QueryText;
using fixture::RunSql;
using fixture::WriteLockTaken;
using testsupport::TempFolder;

namespace {

class TSRecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunSql(path, std::string(kCatalogueSchema) + R"(
      insert into pic_new values (3, 'A', 'x', NULL, 'http://h/3.jpg', 'u3', 'k3', NULL);
      insert into pic_new values (2, 'A', 'y', NULL, '', 'u2', 'k2', '');
      insert into pic_new values (1, 'A', 'z', NULL, 'http://h/1.jpg', 'u1', 'k1', '/c/1.jpg');
      insert into pic_new values (NULL, 'A', NULL, NULL, NULL, NULL, NULL, NULL);
    )");
    ASSERT_TRUE(db.Open(path));
  }

  TempFolder folder;
  std::string path = folder / "block.db";
  TSDatabase db;
};

TEST_F(TSRecordsetTest, AnswersEachKindOfStatementOnItsFirstRow) {
  const std::string longText(600, 'x');
  const struct {
    const char* what;
    std::string sql;
    bool ok;
    int32_t count;
    const char* textColumn;
    std::string text;
    const char* intColumn;
    int32_t integer;
  } cases[] = {
      {"no rows", "select ID,T2 from pic_new where ID=99", true, 0, "T2", "", "ID", 0},
      {"DURL finds a column declared durl", ButtonImagesStatement(), true, 2, "DURL",
       "http://h/3.jpg", "id", 3},
      {"missing table", "select ID from pic_old", false, 0, "ID", "", "ID", -1},
      {"missing column", "select ID,nothere from pic_new", false, 0, "ID", "", "ID", -1},
      {"syntax error", "selec ID from pic_new", false, 0, "ID", "", "ID", -1},
      {"empty text", "", false, 0, "ID", "", "ID", -1},
      {"only blanks", "   ", false, 0, "ID", "", "ID", -1},
      {"NULL text and integer", "select ID,KT from pic_new where ID is NULL", true, 1, "KT", "",
       "ID", 0},
      {"column not in the select list", "select ID from pic_new where ID=3", true, 1, "KT", "",
       "KT", -1},
      {"names and keywords in any case", "SELECT id,t2 FROM PIC_NEW WHERE Id=1", true, 1, "T2", "z",
       "ID", 1},
      {"text longer than 499 units",
       "select ID,'" + longText + "' as LongText from pic_new where ID=3", true, 1, "longtext",
       longText, "ID", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSRecordset rs(&db);
    EXPECT_EQ(rs.Query(c.sql), c.ok);
    EXPECT_EQ(rs.RecordCount, c.count);
    EXPECT_EQ(rs.FieldAsString(c.textColumn), c.text);
    EXPECT_EQ(rs.FieldAsInteger(c.intColumn), c.integer);
    if (c.count <= 1) {
      EXPECT_FALSE(rs.Next());
    }
  }
}

TEST_F(TSRecordsetTest, WalksEveryRowThenReadsNullPastTheEnd) {
  TSRecordset rs(&db);
  ASSERT_TRUE(rs.Query(GridCellsStatement()));
  ASSERT_EQ(rs.RecordCount, 2);
  EXPECT_EQ(rs.FieldIndex("DURL"), 2);
  EXPECT_EQ(rs.FieldIndex("nothere"), -1);
  EXPECT_EQ(rs.FieldAsInteger("ID"), 3);
  EXPECT_EQ(rs.FieldAsString("T2"), "x");
  ASSERT_TRUE(rs.Next());
  EXPECT_EQ(rs.FieldAsInteger("ID"), 1);
  EXPECT_EQ(rs.FieldAsString("T2"), "z");
  EXPECT_FALSE(rs.Next());
  EXPECT_EQ(rs.FieldAsString("T2"), "");
  EXPECT_EQ(rs.FieldAsInteger("ID"), 0);
  // Past the end it stays past the end.
  EXPECT_FALSE(rs.Next());
  EXPECT_EQ(rs.FieldAsInteger("ID"), 0);
}

// The count comes before the first row: whichever way it is made, walking the
// rows must give as many as it says.
TEST_F(TSRecordsetTest, CountsAsManyRowsAsAQueryWalks) {
  const struct {
    const char* what;
    const char* sql;
    int32_t count;
  } cases[] = {
      {"not sorted", "select ID from pic_new", 4},
      {"sorted", "select ID,T2 from pic_new order by T2", 4},
      {"sorted, nothing found", "select ID from pic_new where ID > 9 order by ID", 0},
      {"sorted, with a limit and an offset", "select ID from pic_new order by ID limit 2 offset 1",
       2},
      {"distinct and sorted", "select distinct T1 from pic_new order by T1", 1},
      {"grouped and sorted", "select T2, count(*) from pic_new group by T2 order by 2, 1", 4},
      {"a union, sorted", "select ID from pic_new union select 7 order by 1", 5},
      {"a window, sorted",
       "select ID, row_number() over (order by T2) as n from pic_new order by n desc", 4},
      {"a common table, sorted",
       "with t as (select ID from pic_new where ID notnull) select ID from t order by ID", 3},
      {"the same column twice, sorted", "select ID, ID from pic_new order by 1", 4},
      {"sorted, ending in a line comment", "select ID from pic_new order by ID -- oldest first", 4},
      {"sorted, ending in an open comment", "select ID from pic_new order by ID /* open", 4},
      {"sorted, then a second statement", "select ID from pic_new order by ID; select 1", 4},
      {"sorted, every row too long to make",
       "select zeroblob(2000000) as v from pic_new order by ID", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSRecordset rs(&db);
    ASSERT_TRUE(rs.Query(c.sql));
    EXPECT_EQ(rs.RecordCount, c.count);
    // The first row is current already.
    int32_t moves = 0;
    while (rs.Next()) ++moves;
    EXPECT_EQ(moves, std::max(c.count - 1, 0));
  }
}

// Only the first statement of a text runs, however its rows are counted.
TEST_F(TSRecordsetTest, TheStatementsAfterTheFirstNeverRun) {
  TSRecordset rs(&db);
  ASSERT_TRUE(rs.Query("select ID from pic_new order by ID; delete from pic_new"));
  EXPECT_EQ(rs.RecordCount, 4);
  rs.Close();
  EXPECT_EQ(QueryText(path, "select count(*) from pic_new"), "4");
}

TEST_F(TSRecordsetTest, UpdateThroughQueryRunsTwiceAndCountsNoRows) {
  TSRecordset rs(&db);
  EXPECT_TRUE(rs.Query("update pic_new set KT=KT||'+' where ID=3"));
  EXPECT_EQ(rs.RecordCount, 0);
  EXPECT_FALSE(rs.Next());
  EXPECT_FALSE(rs.Next());
  rs.Close();
  // Once for the counting pass, once more to stand on the (absent) first row;
  // stepping past the end does not run it again.
  EXPECT_EQ(QueryText(path, "select KT from pic_new where ID=3"), "k3++");
}

TEST_F(TSRecordsetTest, CloseKeepsTheCountAndMayBeRepeated) {
  TSRecordset rs(&db);
  ASSERT_TRUE(rs.Query(GridCellsStatement()));
  rs.Close();
  rs.Close();
  EXPECT_EQ(rs.RecordCount, 2);
  EXPECT_EQ(rs.FieldIndex("ID"), -1);
  EXPECT_EQ(rs.FieldAsString("T2"), "");
  EXPECT_EQ(rs.FieldAsInteger("ID"), -1);
  EXPECT_FALSE(rs.Next());
}

TEST_F(TSRecordsetTest, ASecondQueryWithoutCloseReplacesTheFirst) {
  TSRecordset rs(&db);
  ASSERT_TRUE(rs.Query(GridCellsStatement()));
  ASSERT_TRUE(rs.Query("select KT from pic_new where ID=2"));
  EXPECT_EQ(rs.RecordCount, 1);
  EXPECT_EQ(rs.FieldAsString("KT"), "k2");
  EXPECT_EQ(rs.FieldIndex("T2"), -1);
  rs.Close();
  db.Close();
  // The first statement was released: the database reopens and is writable.
  ASSERT_TRUE(db.Open(path));
  TSRecordset update(&db);
  EXPECT_TRUE(update.Query(RecordCachedPictureStatement(kCatalogueTable, "/c/2.jpg", 2)));
  EXPECT_EQ(QueryText(path, "select LCLT from pic_new where ID=2"), "/c/2.jpg");
}

TEST_F(TSRecordsetTest, ARecordsetOutlivesTheCloseOfItsDatabase) {
  TSRecordset rs(&db);
  ASSERT_TRUE(rs.Query(GridCellsStatement()));
  db.Close();
  // The connection is released only once its last statement is; until then
  // the current row still reads.
  EXPECT_EQ(rs.FieldAsInteger("ID"), 3);
  EXPECT_TRUE(rs.Next());
  EXPECT_EQ(rs.FieldAsString("T2"), "z");
  EXPECT_FALSE(rs.Query(GridCellsStatement()));
  EXPECT_EQ(rs.RecordCount, 0);
  rs.Close();
  EXPECT_TRUE(db.Open(path));
  EXPECT_TRUE(db.Open(path));
}

// A fetcher records a cached picture while the grid or a button worker still
// reads the same catalogue through its own connection.
TEST_F(TSRecordsetTest, AnUpdateWaitsForAnotherConnectionsReadToFinish) {
  TSRecordset read(&db);
  ASSERT_TRUE(read.Query(GridCellsStatement()));

  std::atomic<bool> updateEnded{false};
  std::thread fetcher([&] {
    TSDatabase writer;
    TSRecordset update(&writer);
    if (writer.Open(path))
      update.Query(RecordCachedPictureStatement(kCatalogueTable, "/c/3.jpg", 3));
    updateEnded = true;
  });
  // The read ends once the update is seen waiting for it (or has given up).
  while (!updateEnded && !WriteLockTaken(path)) std::this_thread::yield();
  read.Close();
  fetcher.join();

  EXPECT_EQ(QueryText(path, "select LCLT from pic_new where ID=3"), "/c/3.jpg");
}

// Rows past the bound are never stepped to; past it every field reads as NULL.
TEST_F(TSRecordsetTest, AStatementStopsAtTheRowBound) {
  TSRecordset rs(&db, 2);
  ASSERT_TRUE(rs.Query("select ID from pic_new where ID notnull order by ID desc"));
  EXPECT_EQ(rs.RecordCount, 2);
  EXPECT_EQ(rs.FieldAsInteger("ID"), 3);
  ASSERT_TRUE(rs.Next());
  EXPECT_EQ(rs.FieldAsInteger("ID"), 2);
  EXPECT_FALSE(rs.Next());
  EXPECT_EQ(rs.FieldAsString("ID"), "");
  EXPECT_EQ(rs.FieldAsInteger("ID"), 0);
  EXPECT_FALSE(rs.Next());
}

TEST_F(TSRecordsetTest, AnEndlessStatementEndsAtTheDefaultBound) {
  TSRecordset rs(&db);
  ASSERT_TRUE(rs.Query(fixture::kEndlessRows));
  EXPECT_EQ(rs.RecordCount, kMaxQueryRows);
  EXPECT_EQ(rs.FieldAsInteger("ID"), 1);
}

// A null database and one that was not opened behave alike: queries fail, fields read as "" or -1,
// and closing again does no harm.
TEST(TSRecordsetWithoutDatabase, AnswersFalseAndEmpty) {
  TSDatabase neverOpened;
  neverOpened.Close();
  neverOpened.Close();
  TSRecordset onClosed(&neverOpened);
  TSRecordset onNull(nullptr);
  for (TSRecordset* rs : {&onClosed, &onNull}) {
    EXPECT_FALSE(rs->Query("select 1 as ID"));
    EXPECT_EQ(rs->RecordCount, 0);
    EXPECT_FALSE(rs->Next());
    EXPECT_EQ(rs->FieldAsString("ID"), "");
    EXPECT_EQ(rs->FieldAsInteger("ID"), -1);
    rs->Close();
    rs->Close();
  }
}

// SQLite columns may hold text whatever their use, and it converts a value when an integer is
// asked for: '12' reads as 12. Asked for as text, the value keeps its stored form.
TEST(TSDatabaseFiles, ATextIdColumnHoldingNumbersReadsAsIntegers) {
  TempFolder folder;
  const std::string path = folder / "text-id.db";
  RunSql(path, R"(
    create table pic_new (ID text, T1 text, T2 text, durl text);
    insert into pic_new values ('12', 'A', 'x', 'http://h/12.jpg');
    insert into pic_new values ('7', 'A', 'y', 'http://h/7.jpg');
  )");
  TSDatabase db;
  ASSERT_TRUE(db.Open(path));
  TSRecordset rs(&db);
  ASSERT_TRUE(rs.Query("select ID,T2 from pic_new order by T2"));
  EXPECT_EQ(rs.FieldAsInteger("ID"), 12);
  ASSERT_TRUE(rs.Next());
  EXPECT_EQ(rs.FieldAsInteger("ID"), 7);
  EXPECT_EQ(rs.FieldAsString("ID"), "7");
}

// Whatever a catalogue holds, a connection to it cannot fill the disk,
// rewrite the catalogue's schema or make a huge value: a catalogue put in
// place before catalogues were checked may still carry a trigger.
TEST(TSDatabaseFiles, AConnectionBoundsWhatACatalogueCanDo) {
  TempFolder folder;
  const std::string path = folder / "b1.db";
  // PlainSchema holds one row, so an update fires the trigger once and tries to add 160 x 900,000
  // = 144,000,000 bytes. It is set up through RunSql, outside the limits of the connection under
  // test.
  RunSql(path, fixture::PlainSchema() + R"(
    create table filler (x);
    create trigger fill after update on pic_new begin
      insert into filler select zeroblob(900000) from
        (with recursive n(i) as (select 1 union all select i + 1 from n limit 160) select i from n);
    end;
  )");
  TSDatabase db;
  ASSERT_TRUE(db.Open(path));
  TSRecordset rs(&db);

  // 160 values of 900,000 bytes are more than the file may grow to: the
  // update fails as a whole.
  rs.Query(RecordCachedPictureStatement(kCatalogueTable, "/c/1.jpg", 1));
  rs.Close();
  EXPECT_LE(std::filesystem::file_size(path), kMaxCatalogueFileBytes);
  // The trigger's inserts belong to the update that fired it. When the growth limit stops them,
  // SQLite undoes them all and the change to LCLT as well.
  EXPECT_EQ(QueryText(path, "select count(*) from filler"), "0");
  EXPECT_EQ(QueryText(path, "select LCLT from pic_new"), "<null>");

  rs.Query("pragma writable_schema = on");
  rs.Query("update sqlite_master set sql = 'create table pic_new (x)' where name = 'fill'");
  rs.Close();
  EXPECT_EQ(QueryText(path, "select type from sqlite_master where name = 'fill'"), "trigger");

  // The statement is accepted, so Query returns true, but its oversized value stops it before a
  // row arrives. A true result therefore does not prove that the statement ran to its end, and
  // this is why the update above is judged by the file.
  ASSERT_TRUE(rs.Query("select zeroblob(2000000) as v"));
  EXPECT_EQ(rs.RecordCount, 0);
}

// SQLite takes a file of zero bytes for an empty database, so that one opens and fails only at the
// query, for want of the table. The closing checks show that neither opening nor querying created
// the missing file or wrote to the empty one.
TEST(TSDatabaseFiles, AnUnusableCatalogueGivesNoRowsAndIsNeverCreated) {
  TempFolder folder;
  const std::string missing = folder / "missing.db";
  const std::string empty = folder / "empty.db";
  const std::string notDatabase = folder / "text.db";
  const std::string directory = folder / "folder";
  testsupport::WriteFileBytes(empty, "");
  testsupport::WriteFileBytes(notDatabase, "[BLOCK]\nnum=1\n");
  std::filesystem::create_directory(directory);

  const struct {
    const char* what;
    // A reference is enough, since the path strings above outlive the table.
    const std::string& path;
    bool opens;
  } cases[] = {
      // The file is not created: catalogues only ever come from the server.
      {"missing file", missing, false},
      {"empty file", empty, true},
      // Opening reads the page size to bound the file's growth.
      {"not a database", notDatabase, false},
      {"a folder", directory, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSDatabase db;
    EXPECT_EQ(db.Open(c.path), c.opens);
    TSRecordset rs(&db);
    EXPECT_FALSE(rs.Query(GridCellsStatement()));
    EXPECT_EQ(rs.RecordCount, 0);
    EXPECT_FALSE(rs.Next());
    EXPECT_EQ(rs.FieldAsString("T2"), "");
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);
}

}  // namespace

}  // namespace tessivar
