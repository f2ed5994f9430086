// Demo content for a new database: application schemas with tables, keys and data.
#pragma once

#include <sqlite3.h>

namespace orv::engine {

class Session;
// Runs as SYS on a database just created; db is the session's own connection.
void fillDemo(Session& sys, sqlite3* db);

} // namespace orv::engine
