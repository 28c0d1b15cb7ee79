// The input is the bytes of a catalogue file. Every statement the program runs
// on a catalogue runs on it; each row is stepped through and each column read.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "catalogue/CatalogueStatements.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"

using namespace tessivar;

namespace {

struct Category {
  std::string_view t1, t2, t3;
};

// A caption with a quote, and categories with and without their lower levels.
constexpr Category kCategories[] = {
    {"Scenery", "Lakes", "Dawn"},
    {"It's", "Rock 'n' roll", ""},
    {"Scenery", "", ""},
};

struct Statement {
  std::string sql;
  std::vector<std::string_view> columns;
};

std::vector<Statement> Statements() {
  std::vector<Statement> statements = {
      {GridCellsStatement(), {"ID", "T2", "durl"}},
      {ButtonImagesStatement(), {"ID", "DURL"}},
  };
  for (const Category& c : kCategories) {
    statements.push_back({MovieUrlStatement(c.t1, c.t2), {"URLT"}});
    statements.push_back(
        {CachedPicturesStatement(kCatalogueTable, c.t1, c.t2, c.t3), {"ID", "KT", "LCLT"}});
    statements.push_back(
        {UncachedPicturesStatement(kCatalogueTable, c.t1, c.t2, c.t3), {"ID", "URLT", "KT"}});
  }
  statements.push_back({RecordCachedPictureStatement(kCatalogueTable, "/cache/it's.jpg", 1), {}});
  return statements;
}

// Runs one statement and reads every row it answers; the rows stepped through
// are the rows it counted.
void ReadAllRows(TSDatabase& database, const Statement& statement) {
  TSRecordset rows(&database);
  if (!rows.Query(statement.sql)) return;
  for (int32_t row = 0; row < rows.RecordCount; ++row) {
    for (std::string_view column : statement.columns) {
      FUZZ_CHECK(rows.FieldIndex(column) >= 0);
      rows.FieldAsString(column);
      rows.FieldAsInteger(column);
    }
    FUZZ_CHECK(rows.Next() == (row + 1 < rows.RecordCount));
  }
  FUZZ_CHECK(!rows.Next());
  rows.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzzsupport::ScratchPath("catalogue.db");
  static const std::vector<Statement> statements = Statements();
  // Files SQLite keeps beside a database must not carry one input into the next.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  fuzzsupport::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));

  TSDatabase database;
  if (!database.Open(path)) return 0;
  for (const Statement& statement : statements) ReadAllRows(database, statement);
  return 0;
}
