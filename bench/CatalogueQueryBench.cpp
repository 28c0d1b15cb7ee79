// Reading a whole preview grid of 100,000 cells: the wrapper (the row count
// first, then every row with its text in the narrow code page) against one
// plain pass of the same statement through the SQLite C API, the two
// alternating.
//
//   CatalogueQueryBench [RUNS]     (default 9 runs of each; the medians are printed)

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFailure.h"
#include "FigureReport.h"
#include "catalogue/CatalogueStatements.h"
#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "support/CatalogueFixture.h"

using namespace tessivar;

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr int kRows = 100000;

using fixture::Database;
using fixture::Statement;

// A catalogue of kRows grid rows in a folder of its own, removed at exit.
class GeneratedCatalogue {
 public:
  GeneratedCatalogue() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessivar-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    path_ = folder_ + "/block.db";

    fixture::CatalogueWriter writer(path_);
    for (int id = 1; id <= kRows; ++id) {
      const std::string number = std::to_string(id);
      writer.Add({.id = id,
                  .t1 = "Block",
                  .t2 = "Category " + number,
                  .durl = "http://127.0.0.1/d/" + number + ".jpg",
                  .urlt = "http://127.0.0.1/p/" + number + ".jpg",
                  .kt = "Picture " + number});
    }
    writer.Commit();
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

// Where each pass leaves what it read, so that the reads are kept.
volatile std::size_t readSink = 0;

// Every cell's id and caption read through the wrapper; throws unless every
// row came.
Millis TimeWrapperPass(TSDatabase& db) {
  const Clock::time_point start = Clock::now();
  TSRecordset rs(&db);
  rs.Query(GridCellsStatement());
  std::size_t read = 0;
  for (int32_t i = 0; i < rs.RecordCount; ++i) {
    read += static_cast<std::size_t>(rs.FieldAsInteger("ID")) + rs.FieldAsString("T2").size();
    rs.Next();
  }
  const Millis spent = Clock::now() - start;
  if (rs.RecordCount != kRows) throw std::runtime_error("wrong row count");
  readSink = read;
  return spent;
}

// The same through the C API in one pass.
Millis TimeSqlitePass(sqlite3* db) {
  const Clock::time_point start = Clock::now();
  Statement stmt = fixture::Prepare(db, GridCellsStatement());
  int rows = 0;
  std::size_t read = 0;
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt.get(), 1);
    read += static_cast<std::size_t>(sqlite3_column_int(stmt.get(), 0)) +
            std::string(text == nullptr ? "" : reinterpret_cast<const char*>(text)).size();
    ++rows;
  }
  const Millis spent = Clock::now() - start;
  if (rows != kRows) throw std::runtime_error("wrong row count");
  readSink = read;
  return spent;
}

Millis Median(std::vector<Millis> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) try {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const GeneratedCatalogue catalogue;
  TSDatabase wrapped;
  if (!wrapped.Open(catalogue.Path())) throw std::runtime_error("cannot open the catalogue");
  const Database raw = fixture::OpenDatabase(catalogue.Path());

  std::vector<Millis> wrapper;
  std::vector<Millis> sqlite;
  // The first pass of each warms the page cache and is not counted.
  for (int run = 0; run <= runs; ++run) {
    const Millis wrapperPass = TimeWrapperPass(wrapped);
    const Millis sqlitePass = TimeSqlitePass(raw.get());
    if (run == 0) continue;
    wrapper.push_back(wrapperPass);
    sqlite.push_back(sqlitePass);
  }
  const Millis wrapperMedian = Median(wrapper);
  const Millis sqliteMedian = Median(sqlite);
  std::printf("%d grid rows, median of %d runs\n", kRows, runs);
  std::printf("  wrapper (row count, then every row):      %8.1f ms\n", wrapperMedian.count());
  std::printf("  one plain SQLite pass:                    %8.1f ms\n", sqliteMedian.count());
  std::printf("  ratio:                                    %8.2f\n", wrapperMedian / sqliteMedian);
  bench::ReportFigure({.name = "Query 100,000 rows",
                       .value = wrapperMedian.count(),
                       .unit = "ms",
                       .anchor = sqliteMedian.count(),
                       .goal = "ratio<=2.0"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
