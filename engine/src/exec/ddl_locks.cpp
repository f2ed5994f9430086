/*
 * While a DdlLockCheck exists it is the connection's authorizer, recording which user tables the
 * statements prepared in that time alter, drop, index, write or read. finish() removes the
 * authorizer, raises ORA-00054 if the transaction finds any affected table contended, and then
 * drops the shadow tables of the dropped tables. The check must be built before the statement is
 * prepared and finished after it.
 */
#include "exec/ddl_locks.h"

#include "catalog/catalog.h"
#include "catalog/undo.h"

#include <cstdlib>
#include <cstring>

namespace orv::engine {

namespace {

// the object id of a user table's SQLite name ("T123"), or -1
int tableId(const char* name) {
    // "T123" gives 123; "T", "T1a" and null give -1.
    if (!name || name[0] != 'T' || !name[1]) return -1;
    for (const char* p = name + 1; *p; ++p)
        if (*p < '0' || *p > '9') return -1;
    return std::atoi(name + 1);
}

} // namespace

DdlLockCheck::DdlLockCheck(sqlite3* db, Txn& txn) : db_(db), txn_(txn) {
    sqlite3_set_authorizer(db_, &DdlLockCheck::authorize, this);
}

DdlLockCheck::~DdlLockCheck() {
    sqlite3_set_authorizer(db_, nullptr, nullptr);
}

int DdlLockCheck::authorize(void* p, int action, const char* a, const char* b, const char*,
                            const char* trigger) {
    auto* self = static_cast<DdlLockCheck*>(p);
    if (trigger) return SQLITE_OK; // the marking triggers of the statement's own DML
    switch (action) {
    case SQLITE_ALTER_TABLE:
        if (int id = tableId(b); id >= 0) self->changed_.insert(id);
        break;
    case SQLITE_DROP_TABLE:
        if (int id = tableId(a); id >= 0) {
            self->changed_.insert(id);
            self->dropped_.insert(id);
        }
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
        if (int id = tableId(b); id >= 0) self->changed_.insert(id);
        break;
    case SQLITE_DELETE:
    case SQLITE_UPDATE:
        // Editing the schema table directly could change any table, so finish() also treats every
        // table that was read as locked.
        if (a && (!std::strcmp(a, "sqlite_master") || !std::strcmp(a, "sqlite_schema")))
            self->schemaEdited_ = true;
        else if (int id = tableId(a); id >= 0)
            self->changed_.insert(id);
        break;
    case SQLITE_READ:
        if (int id = tableId(a); id >= 0) self->read_.insert(id);
        break;
    default:
        break;
    }
    // Every action is allowed; the callback only records.
    return SQLITE_OK;
}

void DdlLockCheck::finish() {
    // The authorizer is removed first, so the shadow DROPs below are not recorded. The contention
    // check runs before them, so a refused statement drops nothing.
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    std::set<int> locked = changed_;
    if (schemaEdited_) locked.insert(read_.begin(), read_.end());
    for (int id : locked)
        if (txn_.contended(id))
            throw OraError(54, "resource busy and acquire with NOWAIT specified");
    for (int id : dropped_)
        exec(db_, "DROP TABLE IF EXISTS main.\"" + undo::shadowName(id) + "\"");
}

} // namespace orv::engine
