// After a statement wrote rows into a table: the segments that grew must fit their tablespace's
// files (ORA-01653 for the table, ORA-01654 for an index) and their owner's quota (ORA-01536).
#pragma once

#include "exec/sqlite_handle.h"

#include <sqlite3.h>

namespace orv::engine {

// The prepared statements of spaceMayRunShort, kept between calls. (SQLite prepares a PRAGMA
// again on every step when it is read through its table-valued function: those are avoided.)
struct SpaceGate {
    StmtHandle pages, limit;
    long long pageSize = 0;
    void reset() {
        pages.reset();
        limit.reset();
    }
};

// Cheap enough for every write: false when the whole database is smaller than the smallest
// tablespace and the smallest enforced quota, so nothing can be short.
bool spaceMayRunShort(sqlite3* db, SpaceGate& gate);

void checkSpaceAfterWrite(sqlite3* db, int tableId);

} // namespace orv::engine
