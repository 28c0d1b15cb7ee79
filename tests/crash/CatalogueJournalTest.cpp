// A catalogue write cut short leaves SQLite's rollback journal beside the
// catalogue. The journal holds pages of that catalogue; played back into a
// newly installed one it would bring back old rows or break the file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "crash/CatalogueFiles.h"
#include "support/CatalogueFixture.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "sync/GetDBThread.h"
#include "sync/RecordingWindow.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using crashtest::SoundCatalogueRows;
using crashtest::Version;
using crashtest::WriteCatalogue;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

void Run(sqlite3* db, const char* sql) {
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// Leaves beside the catalogue the journal of a write that never ended: a
// change too large for a one-page cache makes SQLite write the journal out
// and start on the file itself; the journal is kept as it was at that moment,
// the way a killed writer leaves it.
void LeaveJournalOfAnUnfinishedWrite(const std::string& catalogue) {
  const fixture::Database db = fixture::OpenDatabase(catalogue);
  Run(db.get(), "pragma cache_size = 1");
  Run(db.get(), "begin");
  Run(db.get(), "update pic_new set KT = hex(randomblob(100)), URLT = ''");
  const std::string journal = ReadFileBytes(catalogue + "-journal");
  Run(db.get(), "rollback");
  ASSERT_FALSE(journal.empty());
  WriteFileBytes(catalogue + "-journal", journal);
}

TEST(CatalogueJournal, AJournalOfTheOldCatalogueIsNotPlayedIntoTheNewOne) {
  const testsupport::TempFolder folder;
  fs::create_directories(folder.Path() / "app");
  const std::string catalogue = folder / "app/b1.db";
  const std::string fresh = folder / "fresh.db";
  WriteCatalogue(catalogue, Version::A);
  WriteCatalogue(fresh, Version::B);
  LeaveJournalOfAnUnfinishedWrite(catalogue);
  testsupport::ContentServer server(folder.Path() / "site");
  server.AddFile("b1.pak", synctest::Packed(ReadFileBytes(fresh)));
  testsupport::QueueDispatcher dispatcher;
  synctest::RecordingWindow window;

  GetDBThread::Launch(window, 0, server.Url("b1.pak"), catalogue, {}, window.FinishHook());
  ASSERT_TRUE(dispatcher.RunUntil([&] { return window.FinishedWorkers() == 1; }));

  // The program's first read opens it for writing, which plays back a journal
  // it finds.
  TSDatabase database;
  ASSERT_TRUE(database.Open(catalogue));
  TSRecordset(&database).Query("select count(*) from pic_new");
  database.Close();
  const std::optional<std::string> rows = SoundCatalogueRows(catalogue);
  ASSERT_TRUE(rows.has_value()) << "the installed catalogue does not open whole";
  // Compared whole: a difference would print hundreds of rows.
  EXPECT_TRUE(rows == SoundCatalogueRows(fresh)) << "the installed catalogue holds other rows";
}

}  // namespace

}  // namespace tessivar
