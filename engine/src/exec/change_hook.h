// The connection's one pre-update hook: every row change of a user table goes to the
// transaction's before-images (UPDATE, DELETE) and to the change journal.
#pragma once

#include <sqlite3.h>

#include <set>

namespace orv::engine {

class Txn;
namespace redo {
class Journal;
}

struct ChangeHook {
    Txn* txn = nullptr;
    redo::Journal* journal = nullptr;
    // tables written a NUMBER of more than 15 digits, for the session to record in the catalog
    // once the statement is done (no SQL runs inside the hook)
    std::set<int> longNumbers;
    // registers on `db`; this object must outlive the registration (the connection)
    void install(sqlite3* db);
};

} // namespace orv::engine
