// EXPLAIN PLAN [SET STATEMENT_ID = 'id'] [INTO [owner.]table] FOR statement: the statement is
// compiled as it would run, SQLite's own query plan of the compiled SQL is read and turned into
// the server's plan rows (table and index access paths, joins, sorts), which are inserted into the
// plan table through the session like any INSERT (same privileges, same transaction).
#pragma once

#include "bind/compiler.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace orv::engine {

// Plans the parsed statement (sql is the whole EXPLAIN text) and writes the plan rows. Throws
// OraError with offsets into sql.
void explainPlan(Session& session, SessionState& state, sqlite3* db, const std::string& sql,
                 const ast::ExplainPlan& target);

// One row source of a statement's plan, numbered as the trace's STAT lines number them (the
// statement row left out: the first row source is 1, its parent 0).
struct PlanLine {
    int id = 0, parent = 0, position = 0;
    std::string operation; // "TABLE ACCESS FULL EMPLOYEES"
    long long cardinality = 1;
};
// Creates SYS.PLAN_TABLE$ and the public synonym PLAN_TABLE, as a new database's SYS.
void createPlanTable(Session& sys);

std::vector<PlanLine> planLines(SessionState& state, sqlite3* db, const std::string& sql,
                                const ast::Statement& st);

} // namespace orv::engine
