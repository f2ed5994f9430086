// Oracle errors for SQLite failures of a compiled statement: constraint failures named by the
// catalog's constraints of the statement's target table, SQLite's limits by the Oracle error
// of the statement form that reached them.
#pragma once

#include "bind/compiler.h"

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>

namespace orv::engine {

class Catalog;

// What the failing statement was doing.
struct FailureContext {
    CompiledKind kind = CompiledKind::Query; // the statement
    CompiledKind step = CompiledKind::Query; // the SQLite statement that failed (MERGE steps)
    int targetObjId = -1;                    // DML: the table written
    bool tempSpaceExhausted = false;         // the session's temporary space limit was reached
    // DELETE: the query of the rowids it deletes, and a way to ask whether a query that contains
    // it (with the statement's binds) finds a row; they tell which foreign key held it back
    std::string rowsSql;
    std::function<bool(const std::string& sql)> finds;
    // INSERT and UPDATE: the rows the failing step writes, and the first value a query over them
    // gives (with the binds their query needs); they tell which foreign key failed
    RowsProbe written;
    std::function<std::optional<long long>(const std::string& sql)> firstValue;
};

[[noreturn]] void throwStatementError(sqlite3* db, Catalog& catalog, int rc,
                                      const FailureContext& what);

} // namespace orv::engine
