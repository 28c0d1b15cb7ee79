/*
 * Checks which files CatalogueHoldsOnlyData accepts: databases with the picture table and plain
 * tables and indexes pass, while the shared hostile catalogues and files that are no catalogue are
 * refused. Each case builds its file in a fresh temporary folder.
 */
#include "catalogue/CatalogueSchema.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/HostileCatalogues.h"
#include "support/CatalogueFixture.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

using fixture::kHostileCatalogues;
using fixture::PlainSchema;
using fixture::RunSql;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

// The text primary key makes SQLite add an index of its own, whose schema entry has no SQL text;
// that must not count against the file. The table name matches in capitals too.
TEST(CatalogueSchema, TablesAndIndexesOfEveryKindAreData) {
  const struct {
    const char* what;
    std::string sql;
  } cases[] = {
      {"the picture table alone", PlainSchema()},
      {"indexes, a key's own index and a second table",
       PlainSchema() + "create index byT1 on pic_new (T1);"
                       "CREATE UNIQUE INDEX byId ON pic_new (ID);"
                       "create table notes (name text primary key, body text);"},
      {"the picture table named in capitals", "CREATE TABLE PIC_NEW (ID integer, T1 text);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    RunSql(folder / "b1.db", c.sql);
    EXPECT_TRUE(CatalogueHoldsOnlyData(folder / "b1.db"));
  }
}

// Refused without running anything: the file is left as it was, and the
// endless view is never queried.
TEST(CatalogueSchema, RefusesEveryCatalogueThatIsMoreThanData) {
  for (const auto& c : kHostileCatalogues) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder / "b1.db";
    RunSql(path, c.sql);
    // Taken after the fixture has written the file, so a difference can only come from the check
    // itself.
    const std::string before = ReadFileBytes(path);
    EXPECT_FALSE(CatalogueHoldsOnlyData(path));
    EXPECT_EQ(ReadFileBytes(path), before);
  }
}

TEST(CatalogueSchema, RefusesWhatIsNoDatabase) {
  TempFolder folder;
  WriteFileBytes(folder / "text.db", "[BLOCK]\nnum=1\n");
  // SQLite opens a zero-length file as an empty database, so a successful open is not enough to
  // accept one.
  WriteFileBytes(folder / "empty.db", "");
  EXPECT_FALSE(CatalogueHoldsOnlyData(folder / "text.db"));
  EXPECT_FALSE(CatalogueHoldsOnlyData(folder / "empty.db"));
  EXPECT_FALSE(CatalogueHoldsOnlyData(folder / "missing.db"));
}

}  // namespace

}  // namespace tessivar
