// Helpers shared by the engine tests: run SQL and render results as text.
#pragma once

#include "orv/engine/engine.h"

#include <QString>

#include <string>
#include <vector>

namespace orv::engine::test {

// NULL as "<null>", numbers without trailing zeros, dates as YYYY-MM-DD HH:MM:SS.
std::string render(const Value& v);

// Rows as lines, columns separated by "|".
std::string query(Session& s, const std::string& sql, const std::vector<Value>& binds = {});
std::int64_t exec(Session& s, const std::string& sql, const std::vector<Value>& binds = {});

struct Failure {
    int code = 0;
    int offset = -1;
    std::string text;
};
// The error a statement raises (prepare or execute or fetch); code 0 when it succeeds.
Failure failure(Session& s, const std::string& sql);

std::unique_ptr<Session> openDb(const QString& path, const std::string& user,
                                const std::string& password, ConnectMode mode = ConnectMode::Normal,
                                bool create = false, bool demo = false);

} // namespace orv::engine::test
