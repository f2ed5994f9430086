// the system library is built with the pre-update hook; its declarations need this
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "exec/change_hook.h"

#include "exec/txn.h"
#include "redo/journal.h"

namespace orv::engine {

namespace {

void onChange(void* self, sqlite3*, int op, const char* zDb, const char* zName,
              sqlite3_int64 key1, sqlite3_int64 key2) {
    const int obj = redo::userTableId(zDb, zName);
    if (obj < 0) return;
    auto* h = static_cast<ChangeHook*>(self);
    if (op != SQLITE_INSERT) h->txn->rowChanging(obj, key1, op == SQLITE_DELETE);
    h->journal->record(op, obj, key1, key2);
}

} // namespace

void ChangeHook::install(sqlite3* db) {
    sqlite3_preupdate_hook(db, &onChange, this);
}

} // namespace orv::engine
