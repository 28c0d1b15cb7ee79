// Reading a whole preview grid of 100,000 cells: the wrapper (a counting pass,
// then every row with its text converted to the narrow code page) against one
// plain pass of the same statement through the SQLite C API.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "catalogue/CatalogueStatements.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"

namespace {

constexpr int kRows = 100000;

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Database OpenRaw(const std::string& path) {
  sqlite3* db = nullptr;
  const int result = sqlite3_open(path.c_str(), &db);
  Database owned(db);
  if (result != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  return owned;
}

Statement Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot prepare " + sql);
  return Statement(stmt);
}

// A catalogue of kRows grid rows in a folder of its own, removed at exit.
class GeneratedCatalogue {
 public:
  GeneratedCatalogue() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessivar-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    path_ = folder_ + "/block.db";

    Database db = OpenRaw(path_);
    sqlite3_exec(db.get(),
                 "create table pic_new (ID integer, T1 text, T2 text, T3 text, durl text, "
                 "URLT text, KT text, LCLT text); begin;",
                 nullptr, nullptr, nullptr);
    Statement insert = Prepare(db.get(),
                               "insert into pic_new values (?1, 'Block', 'Category ' || ?1, NULL, "
                               "'http://127.0.0.1/d/' || ?1 || '.jpg', "
                               "'http://127.0.0.1/p/' || ?1 || '.jpg', 'Picture ' || ?1, NULL)");
    for (int id = 1; id <= kRows; ++id) {
      sqlite3_bind_int(insert.get(), 1, id);
      sqlite3_step(insert.get());
      sqlite3_reset(insert.get());
    }
    sqlite3_exec(db.get(), "commit;", nullptr, nullptr, nullptr);
  }

  ~GeneratedCatalogue() {
    std::error_code ignored;  // a folder left in the temp folder is harmless
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

const GeneratedCatalogue& Catalogue() {
  static const GeneratedCatalogue catalogue;
  return catalogue;
}

void BM_WrapperGridQuery(benchmark::State& state) {
  TSDatabase db;
  if (!db.Open(Catalogue().Path())) throw std::runtime_error("cannot open the catalogue");
  for (auto _ : state) {
    TSRecordset rs(&db);
    rs.Query(GridCellsStatement());
    for (int32_t i = 0; i < rs.RecordCount; ++i) {
      benchmark::DoNotOptimize(rs.FieldAsInteger("ID"));
      benchmark::DoNotOptimize(rs.FieldAsString("T2"));
      rs.Next();
    }
    if (rs.RecordCount != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SqliteGridQuery(benchmark::State& state) {
  Database db = OpenRaw(Catalogue().Path());
  for (auto _ : state) {
    Statement stmt = Prepare(db.get(), GridCellsStatement());
    int rows = 0;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int(stmt.get(), 0));
      const unsigned char* text = sqlite3_column_text(stmt.get(), 1);
      benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(text)));
      ++rows;
    }
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_WrapperGridQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteGridQuery)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
