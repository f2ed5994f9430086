// DDL as the session runs it: one executor per statement kind, each given a DdlContext with
// what it may touch. The session owns the transaction around a DDL statement (it commits what
// came before, ends open cursors, commits or rolls back afterwards); the executors never end it.
#pragma once

#include "bind/compiler.h"
#include "catalog/catalog.h"
#include "catalog/writer.h"
#include "front/ast.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>

namespace orv::engine {

class TempTables;
class CodeRuntime;

struct DdlContext {
    sqlite3* db;
    SessionState& state; // the user, schema and privileges the statement runs with
    Catalog& catalog;
    CatalogWriter write;     // every change to the catalog tables goes through it
    TempTables& temp;        // this session's copies of global temporary tables
    const std::string& text; // the statement as written (queries of views, CREATE TABLE AS)
    // a statement of the session, for values DDL takes from SQL (a new column's default)
    std::function<std::unique_ptr<Statement>(const std::string&)> prepare;
    // the session's stored code, which checks what CREATE and ALTER ... COMPILE compile
    CodeRuntime* code = nullptr;
    // a unit was stored with compile errors: the statement reports ORA-24344 after its commit
    bool compiledWithErrors = false;

    void requirePrivilege(const std::string& p, int offset) const {
        if (!state.has(p)) throw OraError(1031, "insufficient privileges", offset);
    }
};

namespace ddl {

// Runs one DDL statement inside the session's open write transaction; ORA-00900 for a kind
// that is not DDL.
void execute(DdlContext& cx, const ast::Statement& st);
// Users, roles and grants change what sessions hold: the session reads its privileges again.
bool changesPrivileges(ast::StmtKind kind);
// Compiles a view's stored text again: VALID with fresh columns, or INVALID. `touch` sets its
// LAST_DDL_TIME (ALTER VIEW COMPILE), a use does not.
bool compileView(DdlContext& cx, int objId, bool touch);
// Compiles a stored unit again (its errors into the catalog, VALID or INVALID); true when VALID.
bool compileCode(DdlContext& cx, int objId);

} // namespace ddl
} // namespace orv::engine
