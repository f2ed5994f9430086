// DBMS_MVIEW (and its older name DBMS_SNAPSHOT): REFRESH of a list of materialized views, each
// a complete refresh the session runs as DDL.
#include "plsql/supplied.h"

#include "runtime/values.h"

#include <cctype>

namespace orv::engine::plsql {

namespace {

using M = ParamMode;

// Leading and trailing whitespace is removed, and an all-blank string gives "".
std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace((unsigned char)s[a]))
        ++a;
    while (b > a && std::isspace((unsigned char)s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// "mv1, hr.mv2": each name as [owner.]name, upper case unless quoted
void refresh(SuppliedCall& c) {
    const std::string list = suppliedText(c.in(0));
    const std::string methods = suppliedText(c.in(1));
    // A blank list raises ORA-12003 with an empty name.
    if (trimmed(list).empty())
        throw OraError(12003, "materialized view \"\" does not exist", c.offset());
    size_t from = 0, n = 0;
    // Using <= lets the item after the last comma through. "mv1, hr.mv2" gives "mv1" and then
    // "hr.mv2", and a trailing comma gives an empty item.
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos) comma = list.size();
        const std::string item = trimmed(list.substr(from, comma - from));
        from = comma + 1;
        std::string owner, name = item;
        if (auto dot = item.find('.'); dot != std::string::npos) {
            owner = suppliedIdentifier(Value(trimmed(item.substr(0, dot))), c.offset());
            name = trimmed(item.substr(dot + 1));
        }
        name = suppliedIdentifier(Value(name), c.offset());
        // METHOD has one letter per list item, matched by position. F or f asks for a fast
        // refresh, and any other letter, or none, asks for a complete one.
        const char method = n < methods.size() ? methods[n] : '?';
        ++n;
        c.refreshMView(owner, name, method == 'F' || method == 'f');
    }
}

// Both package names share these parameters, and only LIST is required.
const std::vector<SuppliedParam> kRefreshParams{
    {"LIST"},
    {"METHOD", M::In, false},
    {"ROLLBACK_SEG", M::In, false},
    {"PUSH_DEFERRED_RPC", M::In, false},
    {"REFRESH_AFTER_ERRORS", M::In, false},
    {"PURGE_OPTION", M::In, false},
    {"PARALLELISM", M::In, false},
    {"HEAP_SIZE", M::In, false},
    {"ATOMIC_REFRESH", M::In, false},
    {"NESTED", M::In, false},
};

} // namespace

const std::vector<SuppliedProcedure>& mviewProcedures() {
    static const std::vector<SuppliedProcedure> table{
        {"DBMS_MVIEW.REFRESH", kRefreshParams, refresh},
        {"DBMS_SNAPSHOT.REFRESH", kRefreshParams, refresh},
    };
    return table;
}

} // namespace orv::engine::plsql
