// the system library is built with the pre-update hook; its declarations need this
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "exec/change_hook.h"

#include "exec/txn.h"
#include "redo/journal.h"
#include "runtime/decimal.h"

namespace orv::engine {

namespace {

// Whether the new row holds a number in its long (blob) form
bool writesLongNumber(sqlite3* db) {
    const int n = sqlite3_preupdate_count(db);
    sqlite3_value* v = nullptr;
    for (int i = 0; i < n; ++i)
        if (sqlite3_preupdate_new(db, i, &v) == SQLITE_OK && v &&
            sqlite3_value_type(v) == SQLITE_BLOB &&
            Decimal::isBlob(static_cast<const unsigned char*>(sqlite3_value_blob(v)),
                            size_t(sqlite3_value_bytes(v))))
            return true;
    return false;
}

void onChange(void* self, sqlite3* db, int op, const char* zDb, const char* zName,
              sqlite3_int64 key1, sqlite3_int64 key2) {
    const int obj = redo::userTableId(zDb, zName);
    if (obj < 0) return;
    auto* h = static_cast<ChangeHook*>(self);
    if (op != SQLITE_INSERT) h->txn->rowChanging(obj, key1, op == SQLITE_DELETE);
    // the journal reads the new values anyway; they are scanned here only when it did not
    const redo::NewImage seen = h->journal->record(op, obj, key1, key2);
    if (seen == redo::NewImage::LongNumber ||
        (seen == redo::NewImage::NotRead && op != SQLITE_DELETE && !h->longNumbers.count(obj) &&
         writesLongNumber(db)))
        h->longNumbers.insert(obj);
}

} // namespace

void ChangeHook::install(sqlite3* db) {
    sqlite3_preupdate_hook(db, &onChange, this);
}

} // namespace orv::engine
