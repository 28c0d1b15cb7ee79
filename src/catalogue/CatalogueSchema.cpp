#include "catalogue/CatalogueSchema.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "catalogue/CatalogueStatements.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"

namespace tessivar {

namespace {

// Objects a catalogue may hold are few; more than this is no catalogue.
constexpr std::int32_t kMostSchemaObjects = 10000;

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The first `count` words of a statement, upper-cased, with blanks and
// comments between them skipped the way SQLite's own reading skips them, so
// no comment can hide a word.
std::vector<std::string> LeadingWords(std::string_view sql, std::size_t count) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (words.size() < count && at < sql.size()) {
    const unsigned char c = static_cast<unsigned char>(sql[at]);
    if (std::isspace(c)) {
      ++at;
    } else if (sql.substr(at, 2) == "--") {
      const std::size_t end = sql.find('\n', at);
      at = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (sql.substr(at, 2) == "/*") {
      const std::size_t end = sql.find("*/", at + 2);
      at = end == std::string_view::npos ? sql.size() : end + 2;
    } else if (std::isalpha(c)) {
      std::string word;
      while (at < sql.size() && std::isalpha(static_cast<unsigned char>(sql[at])))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[at++])));
      words.push_back(word);
    } else {
      break;  // anything else ends the words that count
    }
  }
  return words;
}

using Words = std::vector<std::string>;

// Whether one row of the schema table describes a plain table or index. The
// type column alone is not enough: SQLite builds what the statement says, and
// a virtual table is stored as a "table".
bool IsTableOrIndex(const std::string& type, const std::string& sql) {
  if (type == "table") return LeadingWords(sql, 2) == Words{"CREATE", "TABLE"};
  if (type != "index") return false;
  // An index SQLite makes for a key of a table is stored without a statement.
  if (sql.empty()) return true;
  const Words words = LeadingWords(sql, 3);
  return (words.size() >= 2 && words[0] == "CREATE" && words[1] == "INDEX") ||
         words == Words{"CREATE", "UNIQUE", "INDEX"};
}

bool Refused(const std::string& path, const std::string& why) {
  platform::LogWarning(platform::kCatalogueLog, path + " refused: " + why);
  return false;
}

}  // namespace

bool CatalogueHoldsOnlyData(const std::string& path) {
  TSDatabase database;
  if (!database.Open(path, TSDatabase::Access::ReadOnly))
    return Refused(path, "its schema does not read");
  return CatalogueHoldsOnlyData(database, path);
}

bool CatalogueHoldsOnlyData(TSDatabase& database, const std::string& path) {
  TSRecordset schema(&database, kMostSchemaObjects);
  if (!schema.Query("select type, name, sql from sqlite_master"))
    return Refused(path, "its schema does not read");
  if (schema.RecordCount >= kMostSchemaObjects) return Refused(path, "its schema is too large");
  bool pictureTable = false;
  for (std::int32_t row = 0; row < schema.RecordCount; ++row, schema.Next()) {
    const std::string type = schema.FieldAsString("type");
    const std::string name = schema.FieldAsString("name");
    if (!IsTableOrIndex(type, schema.FieldAsString("sql")))
      return Refused(path, "it holds " + type + " " + name + ", not only tables and indexes");
    if (type == "table" && EqualsIgnoringAsciiCase(name, kCatalogueTable)) pictureTable = true;
  }
  if (!pictureTable) return Refused(path, std::string(kCatalogueTable) + " is not a table in it");
  return true;
}

}  // namespace tessivar
