// ora_btree_bytes(name): the bytes of SQLite pages a table or index b-tree takes (0 for a name
// that is none), measured cheaply when a query asks for many of them.
#pragma once

#include <sqlite3.h>

namespace orv::engine {

void registerBtreeBytes(sqlite3* db);

} // namespace orv::engine
