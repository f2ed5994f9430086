// What the statement interpreter keeps while it runs: the control-flow signals, variables,
// cursors and scopes, the map from generated SQL back to the unit's text, and the call's
// output and arguments.
#pragma once

#include "plsql/block_tree.h"
#include "plsql/plsql.h"
#include "runtime/values.h"

#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orv::engine::plsql {

inline const std::map<std::string, int>& predefined() {
    static const std::map<std::string, int> m{
        {"NO_DATA_FOUND", 1403},  {"TOO_MANY_ROWS", 1422},       {"ZERO_DIVIDE", 1476},
        {"DUP_VAL_ON_INDEX", 1},  {"VALUE_ERROR", 6502},         {"INVALID_NUMBER", 1722},
        {"INVALID_CURSOR", 1001}, {"CURSOR_ALREADY_OPEN", 6511}, {"LOGIN_DENIED", 1017},
        {"NOT_LOGGED_ON", 1012},  {"TIMEOUT_ON_RESOURCE", 51},   {"PROGRAM_ERROR", 6501},
        {"STORAGE_ERROR", 6500},  {"ROWTYPE_MISMATCH", 6504}};
    return m;
}

// ------------------------------------------------------------------ interpreter

struct ExitSignal {
    std::string label;
};
struct ContinueSignal {
    std::string label;
};
struct ReturnSignal {
    Value value;
};

// A user-defined exception raised by name: carries which declaration it came from.
class UserException : public OraError {
public:
    UserException(int id, int offset)
        : OraError(6510, "PL/SQL: unhandled user-defined exception", offset), id(id) {}
    int id;
};

// A collection's index: numbers in numeric order, text in binary order.
struct KeyLess {
    bool operator()(const Value& a, const Value& b) const {
        auto num = [](const Value& v, double& d) {
            if (auto* i = std::get_if<std::int64_t>(&v.v)) return d = double(*i), true;
            if (auto* r = std::get_if<double>(&v.v)) return d = *r, true;
            return false;
        };
        double x, y;
        const bool nx = num(a, x), ny = num(b, y);
        if (nx && ny) return x < y;
        if (nx != ny) return nx;
        const auto* s = std::get_if<std::string>(&a.v);
        const auto* t = std::get_if<std::string>(&b.v);
        return s && t ? *s < *t : a.v.index() < b.v.index();
    }
};

struct Element {
    Value value;
    std::map<std::string, Value> fields;
};

struct Var {
    std::string name;
    Value value;
    bool boolean = false, constant = false, notNull = false, integer = false;
    char cls = '?';
    int maxLen = 0;
    bool record = false;
    std::map<std::string, Value> fields;
    bool collection = false, indexBy = false;
    std::map<Value, Element, KeyLess> elements;
    std::string schemaType; // OWNER.NAME of a collection of a schema type (SQL can read it)
};

struct Cursor {
    std::string name;
    Range query;
    const std::vector<Param>* params = nullptr;
    bool open = false;
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
    size_t next = 0;
    long long fetched = 0;
    bool found = false;
};

struct Scope {
    std::map<std::string, size_t> vars;
    std::map<std::string, int> exceptions; // name -> user id (>0) or -ORA code
    std::map<std::string, size_t> cursors;
    std::multimap<std::string, const Subprogram*> subs; // overloads share a name
    std::map<std::string, const Decl*> types;
    size_t varMark = 0, cursorMark = 0; // what the scope's end gives back
};

// User-declared exceptions are told apart by an id unique in the process.
inline int newExceptionId() {
    static std::atomic<int> next{1};
    return next++;
}

struct RuntimeState;
struct ParsedUnit;

struct Generated {
    std::string sql;
    std::vector<std::pair<std::string, Value>> binds;
    std::vector<std::pair<int, int>> map; // (generated offset, original offset)
    int toOriginal(int g) const {
        int orig = map.empty() ? 0 : map.front().second;
        for (const auto& [gen, o] : map) {
            if (gen > g) break;
            orig = o + (g - gen);
        }
        return orig;
    }
};

// DBMS_OUTPUT's buffer: one for the session's call, shared by the units it runs.
struct OutputSink {
    std::vector<std::string>* lines = nullptr;
    std::string partial;
};

// Where a call's arguments go: the value passed in (none: the default) and, for OUT
// parameters, the value given back.
struct CallArgs {
    std::vector<std::optional<Value>> in;
    std::vector<Value> out;
    // records and collections go whole: the caller's variable, and what an OUT one gives back
    std::vector<const Var*> inVar;
    std::vector<std::optional<Var>> outVar;
};

} // namespace orv::engine::plsql
