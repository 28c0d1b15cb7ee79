#pragma once

#include <string>

namespace tessivar {

class TSDatabase;

// True when the catalogue at `path` is plain data: its schema holds only
// tables and indexes (no views, triggers or virtual tables) and the picture
// table is one of those tables. A file that is no database, or whose schema
// does not read, is not. The schema is read on a read-only connection that
// runs none of the catalogue's code: the schema table is the only thing it
// reads. Says in the log why a catalogue is refused.
bool CatalogueHoldsOnlyData(const std::string& path);
// The same for the catalogue `database` has open (read-only: the check runs
// none of its code), so a caller that goes on to read it opens it once.
// `path` only names it in the log.
bool CatalogueHoldsOnlyData(TSDatabase& database, const std::string& path);

}  // namespace tessivar
