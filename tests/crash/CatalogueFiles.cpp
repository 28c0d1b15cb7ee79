/*
 * Makes catalogues filled with random text and reads them back as one comparable string. Reading
 * uses SQLite directly and treats every failure as no result, so a damaged file cannot pass for a
 * short one.
 */
#include "crash/CatalogueFiles.h"

#include <sqlite3.h>

#include <stdexcept>

#include "support/CatalogueFixture.h"

namespace tessivar {

namespace crashtest {
namespace {

// The first column of the statement's first row; nothing when it fails.
std::optional<std::string> FirstValue(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
  // Owns the statement from here on, so each later return releases it.
  const fixture::Statement statement(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
  // The text belongs to the statement, and the return copies it before the statement is released.
  const unsigned char* text = sqlite3_column_text(raw, 0);
  return text == nullptr ? "" : reinterpret_cast<const char*>(text);
}

}  // namespace

// Makes 600 rows in 40 sets of 15. The insert names no columns, so its values must follow the
// schema's order.
void WriteCatalogue(const std::string& path, Version version) {
  fixture::RunSql(path, fixture::kCatalogueSchema);
  fixture::RunSql(path,
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                  "insert into pic_new select i, '" +
                      std::string(1, crashtest::Letter(version)) +
                      "', 'set ' || (i % 40), '', '', 'http://127.0.0.1/' || hex(randomblob(40)), "
                      "hex(randomblob(100)), '' from n;");
}

std::optional<std::string> SoundCatalogueRows(const std::string& path) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // Takes the handle before the result is checked, because SQLite usually supplies one even when
  // opening fails.
  const fixture::Database db(raw);
  if (opened != SQLITE_OK || FirstValue(raw, "pragma integrity_check") != "ok") return std::nullopt;
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(raw, "select * from pic_new order by ID", -1, &select, nullptr) !=
      SQLITE_OK)
    return std::nullopt;
  const fixture::Statement statement(select);
  std::string rows;
  int result;
  while ((result = sqlite3_step(select)) == SQLITE_ROW) {
    for (int column = 0; column < sqlite3_column_count(select); ++column) {
      const unsigned char* text = sqlite3_column_text(select, column);
      // Spelled out so that NULL and empty text compare as different.
      rows += text == nullptr ? "NULL" : reinterpret_cast<const char*>(text);
      rows += '|';
    }
    rows += '\n';
  }
  // The loop also ends on an error, and the rows gathered so far must not count as the whole
  // table.
  if (result != SQLITE_DONE) return std::nullopt;
  return rows;
}

}  // namespace crashtest

}  // namespace tessivar
