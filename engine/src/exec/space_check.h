// After a statement wrote rows into a table: the segments that grew must fit their tablespace's
// files (ORA-01653 for the table, ORA-01654 for an index) and their owner's quota (ORA-01536).
#pragma once

#include "exec/sqlite_handle.h"

#include <sqlite3.h>

namespace orv::engine {

// Cheap enough for every write: false when the whole database is smaller than the smallest
// tablespace and the smallest enforced quota, so nothing can be short. `gate` keeps the
// prepared test between calls.
bool spaceMayRunShort(sqlite3* db, StmtHandle& gate);

void checkSpaceAfterWrite(sqlite3* db, int tableId);

} // namespace orv::engine
