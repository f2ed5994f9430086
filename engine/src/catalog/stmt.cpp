// The catalog connection's statement wrapper, and SQLite failures mapped to Oracle errors.
#include "catalog/catalog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orv::engine {

Stmt::Stmt(sqlite3* db, const std::string& sql) : db_(db) {
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st_, nullptr);
    if (rc != SQLITE_OK) throwSqlite(db, rc);
}
Stmt::~Stmt() {
    sqlite3_finalize(st_);
}
Stmt& Stmt::bind(int i, long long v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
}
Stmt& Stmt::bind(int i, const std::string& v) {
    sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
}
Stmt& Stmt::bindNull(int i) {
    sqlite3_bind_null(st_, i);
    return *this;
}
Stmt& Stmt::bindOrNull(int i, const std::optional<std::string>& v) {
    return v ? bind(i, *v) : bindNull(i);
}
Stmt& Stmt::bindOrNull(int i, const std::optional<long long>& v) {
    return v ? bind(i, *v) : bindNull(i);
}
bool Stmt::step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throwSqlite(db_, rc);
}
long long Stmt::integer(int c) const {
    return sqlite3_column_int64(st_, c);
}
std::string Stmt::text(int c) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
    return p ? std::string(p, size_t(sqlite3_column_bytes(st_, c))) : std::string();
}
bool Stmt::isNull(int c) const {
    return sqlite3_column_type(st_, c) == SQLITE_NULL;
}

void exec(sqlite3* db, const std::string& sql) {
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwSqlite(db, rc);
}

[[noreturn]] void throwSqlite(sqlite3* db, int rc, int offset) {
    const char* msg = db ? sqlite3_errmsg(db) : "";
    int prim = rc & 0xff;
    // Our own functions report Oracle errors as "ORA-nnnnn: text".
    if (msg && std::strncmp(msg, "ORA-", 4) == 0 && std::strlen(msg) > 11) {
        int code = std::atoi(msg + 4);
        throw OraError(code, std::string(msg + 11), offset);
    }
    switch (prim) {
    case SQLITE_INTERRUPT:
        throw OraError(1013, "user requested cancel of current operation", offset);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw OraError(54, "resource busy and acquire with NOWAIT specified", offset);
    case SQLITE_READONLY:
        throw OraError(16000, "database open for read-only access", offset);
    case SQLITE_FULL:
        throw OraError(1653, "unable to extend table: the storage is full", offset);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw OraError(1578, "ORACLE data block corrupted", offset);
    case SQLITE_NOMEM:
        throw OraError(4030, "out of process memory", offset);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        throw OraError(1115, "IO error reading block from file", offset);
    case SQLITE_TOOBIG:
        throw OraError(1489, "result of string concatenation is too long", offset);
    default: {
        char b[64];
        std::snprintf(b, sizeof b, "internal error code, arguments: [storage], [%d]", rc);
        throw OraError(600, b, offset);
    }
    }
}

} // namespace orv::engine
