/*
 * Reads published files back for the tests: unpacks them, queries the catalogue and returns plain
 * rows. Text is UTF-8 on the caller's side and in the ANSI code page inside the catalogue, so it
 * is converted on the way in and out. A fatal check here ends just the helper it stands in; the
 * readers then return an empty list and the calling test runs on, marked as failed.
 */
#include "tools/SiteReading.h"

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include "catalogue/CatalogueStatements.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "platform/CodePage.h"
#include "sync/PackedFile.h"

namespace tessivar {

namespace {

std::string Narrow(std::string_view utf8) {
  return platform::CodePage::Ansi().FromUtf8(utf8);
}

// Runs `sql` on the catalogue and hands each row to `take`.
template <typename Take>
void ForEachRow(const std::filesystem::path& catalogue, const std::string& sql, Take take) {
  // Opened anew for each query, so no database stays open between calls.
  TSDatabase database;
  ASSERT_TRUE(database.Open(catalogue.string())) << catalogue;
  TSRecordset rows(&database);
  ASSERT_TRUE(rows.Query(sql)) << sql;
  // `take` gets the recordset itself, standing on the current row, so it must copy out what it
  // needs before Next moves on.
  for (int32_t i = 0; i < rows.RecordCount; ++i, rows.Next()) take(rows);
  rows.Close();
}

}  // namespace

void UnpackInto(const std::filesystem::path& packed, const std::filesystem::path& plain) {
  ASSERT_TRUE(UnpackFile(packed.string(), plain.string())) << packed;
}

std::vector<GridCell> ReadGridCells(const std::filesystem::path& catalogue) {
  std::vector<GridCell> cells;
  ForEachRow(catalogue, GridCellsStatement(), [&](const TSRecordset& row) {
    cells.push_back(
        {row.FieldAsInteger("ID"), Utf8(row.FieldAsString("T2")), Utf8(row.FieldAsString("durl"))});
  });
  return cells;
}

std::vector<PictureEntry> ReadUncachedPictures(const std::filesystem::path& catalogue,
                                               std::string_view t1, std::string_view t2) {
  std::vector<PictureEntry> pictures;
  // The statement is compared with text stored in the code page, so both names are converted
  // first; unconverted UTF-8 would miss names with characters outside ASCII.
  const std::string sql = UncachedPicturesStatement(kCatalogueTable, Narrow(t1), Narrow(t2), "");
  ForEachRow(catalogue, sql, [&](const TSRecordset& row) {
    pictures.push_back(
        {row.FieldAsInteger("ID"), Utf8(row.FieldAsString("URLT")), Utf8(row.FieldAsString("KT"))});
  });
  return pictures;
}

std::vector<int32_t> ReadAllIds(const std::filesystem::path& catalogue) {
  std::vector<int32_t> ids;
  ForEachRow(catalogue, "select ID from " + std::string(kCatalogueTable),
             [&](const TSRecordset& row) { ids.push_back(row.FieldAsInteger("ID")); });
  return ids;
}

std::string Utf8(std::string_view narrow) {
  return platform::CodePage::Ansi().ToUtf8(narrow);
}

// Encodes a single name and not a whole URL: "a b" gives "a%20b", and a slash becomes "%2F".
std::string PercentEncoded(std::string_view text) {
  return QUrl::toPercentEncoding(
             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
      .toStdString();
}

}  // namespace tessivar
