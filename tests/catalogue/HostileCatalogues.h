#pragma once

#include <string>

#include "support/CatalogueFixture.h"

namespace tessivar {

namespace fixture {

// Catalogues a server could send that are more than data, each as the SQL
// that makes it. None may ever be put in place or have its code run.
struct HostileCatalogue {
  const char* what;
  std::string sql;
};

// An endless query that looks like the picture table.
inline constexpr const char* kEndlessRows =
    "with recursive n(i) as (select 1 union all select i + 1 from n) "
    "select i as ID, 'A' as T1, 'x' || i as T2, null as T3, 'http://h/' || i || '.jpg' as durl, "
    "'' as URLT, '' as KT, '' as LCLT from n";

inline std::string PlainSchema() {
  return std::string(kCatalogueSchema) + "insert into pic_new (ID, T1, T2) values (1, 'A', 'x');";
}

inline const HostileCatalogue kHostileCatalogues[] = {
    {"a trigger that fills the disk on every recorded picture",
     PlainSchema() +
         "create table filler (x);"
         "create trigger fill after update on pic_new begin "
         "insert into filler select zeroblob(1000000) from (" +
         kEndlessRows + "); end;"},
    {"a view named pic_new",
     "create table rows (ID integer, T1 text, T2 text, durl text);"
     "create view pic_new as select * from rows;"},
    {"an endless recursive view named pic_new",
     std::string("create view pic_new as ") + kEndlessRows + ";"},
    {"a second view beside the table",
     PlainSchema() + "create view more as select * from pic_new;"},
    {"a virtual table", PlainSchema() + "create virtual table words using fts5(a);"},
    // Written into the schema table directly, in a spelling SQLite reads but
    // would never write itself.
    {"a virtual table stored as a table in a spelling of its own",
     PlainSchema() +
         "pragma writable_schema = on;"
         "insert into sqlite_master (type, name, tbl_name, rootpage, sql) values ('table', "
         "'words', 'words', 0, 'create /* table */ virtual table words using fts5(a)');"},
    {"no picture table", "create table pictures (ID integer, T1 text, T2 text, durl text);"},
};

}  // namespace fixture

}  // namespace tessivar
