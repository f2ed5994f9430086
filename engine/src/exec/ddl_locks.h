// DDL takes an exclusive lock on the tables it changes for its own short length: a table
// another transaction has uncommitted changes in (or a table lock on) gives ORA-00054.
// The tables are those SQLite is asked to change while the statement runs.
#pragma once

#include "exec/txn.h"

#include <sqlite3.h>

#include <set>

namespace orv::engine {

class DdlLockCheck {
public:
    DdlLockCheck(sqlite3* db, Txn& txn);
    ~DdlLockCheck();
    DdlLockCheck(const DdlLockCheck&) = delete;
    DdlLockCheck& operator=(const DdlLockCheck&) = delete;
    // after the statement, inside its write transaction: ORA-00054 when a table it changed is
    // locked by another transaction; the before-image tables of dropped tables go
    void finish();

private:
    sqlite3* db_;
    Txn& txn_;
    std::set<int> changed_, read_, dropped_;
    bool schemaEdited_ = false; // definitions edited in place: the tables read count too
    static int authorize(void* self, int action, const char* a, const char* b, const char* db,
                         const char* trigger);
};

} // namespace orv::engine
