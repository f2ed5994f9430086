// EXPLAIN PLAN [SET STATEMENT_ID = 'id'] [INTO [owner.]table] FOR statement: the statement is
// compiled as it would run, SQLite's own query plan of the compiled SQL is read and turned into
// the server's plan rows (table and index access paths, joins, sorts), which are inserted into the
// plan table through the session like any INSERT (same privileges, same transaction).
#pragma once

#include "bind/compiler.h"

#include <sqlite3.h>

#include <string>

namespace orv::engine {

// Plans the parsed statement (sql is the whole EXPLAIN text) and writes the plan rows. Throws
// OraError with offsets into sql.
void explainPlan(Session& session, SessionState& state, sqlite3* db, const std::string& sql,
                 const ast::ExplainPlan& target);

} // namespace orv::engine
