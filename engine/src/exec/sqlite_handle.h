// Ownership of SQLite prepared statements: finalized when the handle goes, whatever path the
// code takes out.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace orv::engine {

struct StmtFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Prepares `sql`; on failure the handle is empty and the result code is returned in *rc.
inline StmtHandle prepareHandle(sqlite3* db, const std::string& sql, int* rc) {
    sqlite3_stmt* st = nullptr;
    *rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr);
    return StmtHandle(st);
}

} // namespace orv::engine
