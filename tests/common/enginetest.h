// Running SQL on the engine's own interface and rendering the results as text, for the tests
// that talk to the engine without the access layer.
#pragma once

#include "orv/engine/engine.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace orv::engine::test {

// The server version the engine reports.
inline constexpr const char* kServerVersion = "10.2.0.1.0";

// NULL as "<null>", numbers without trailing zeros, dates as YYYY-MM-DD HH:MM:SS.
std::string render(const Value& v);

// Rows as lines, columns separated by "|".
std::string query(Session& s, const std::string& sql, const std::vector<Value>& binds = {});
// The rows as query gives them, or the error text when the statement fails.
std::string rowsOrError(Session& s, const std::string& sql, const std::vector<Value>& binds = {});
std::int64_t exec(Session& s, const std::string& sql, const std::vector<Value>& binds = {});

struct Failure {
    int code = 0;
    int offset = -1;
    std::string text;
};
// The error a statement raises (prepare or execute or fetch); code 0 when it succeeds.
Failure failure(Session& s, const std::string& sql);

// One statement of a dialect table and what the server answers: the rows as query gives them;
// "#n" for n rows written; "ORA-nnnnn" for an error (only its code checked), "ORA-nnnnn@text"
// with the statement's text from the offset the error points at, "ORA-nnnnn:text" with a part
// of its message.
struct DialectCase {
    const char* sql;
    const char* result;
};
// Runs the cases in order on the session, failing the current test at the first mismatch.
void checkCases(Session& s, const DialectCase* begin, const DialectCase* end);

// A session on the database file; create makes the file (SYS or SYSTEM only, both getting the
// password), demo adds the demo schemas.
std::unique_ptr<Session> openDb(const QString& path, const std::string& user,
                                const std::string& password, ConnectMode mode = ConnectMode::Normal,
                                bool create = false, bool demo = false);

// A new database with a developer DEV (password Dev_pw1) holding the system privileges `grants`
// and a user OTHER (Other_pw1) who may only log on: SYS's session and DEV's.
struct DevDatabase {
    std::unique_ptr<Session> sys, dev;
};
DevDatabase openDevDatabase(const QString& path, const std::string& grants);

} // namespace orv::engine::test
