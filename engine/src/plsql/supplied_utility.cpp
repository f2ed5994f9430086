// DBMS_UTILITY's common subset (the error and call stacks are the interpreter's own, in
// supplied.cpp) and DBMS_APPLICATION_INFO / DBMS_SESSION, which set what the session reports.
#include "plsql/supplied.h"
#include "plsql/supplied_sql.h"

#include "runtime/fn_common.h"

#include <chrono>
#include <cctype>
#include <ctime>

namespace orv::engine {

namespace fn {

// hundredths of a second from an arbitrary point, wrapping as the server's does
ORV_FN(f_utility_get_time) {
    (void)n;
    (void)a;
    // steady_clock's epoch is arbitrary, so only the difference between two calls means anything.
    // Milliseconds divided by 10 give hundredths, and the modulo keeps the value below 2147483647.
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    sqlite3_result_int64(
        c, std::chrono::duration_cast<std::chrono::milliseconds>(t).count() / 10 % 2147483647);
}

ORV_FN(f_utility_get_cpu_time) {
    (void)n;
    (void)a;
    // std::clock measures processor time of the whole process. Dividing by CLOCKS_PER_SEC / 100
    // gives hundredths; with CLOCKS_PER_SEC at 1000000 the divisor is 10000.
    sqlite3_result_int64(c, (long long)(std::clock() / (CLOCKS_PER_SEC / 100)));
}

ORV_FN(f_utility_port_string) {
    (void)n;
    (void)a;
    setText(c, "x86_64/Linux 2.4.xx");
}

} // namespace fn

namespace plsql {

namespace {

using M = ParamMode;

void dbVersion(SuppliedCall& c) {
    // Only the first row is read. Both OUT parameters get the same text, or an empty string when
    // no row comes back.
    auto q = c.prepare("SELECT version FROM product_component_version WHERE rownum = 1");
    q->execute();
    std::string version;
    if (q->fetch()) version = suppliedText(q->value(0));
    c.out(0, Value(version));
    c.out(1, Value(version));
}

// every INVALID unit and view of the schema compiled again; what still fails stays INVALID
void compileSchema(SuppliedCall& c) {
    // SCHEMA is required and is read through suppliedIdentifier.
    const std::string owner = suppliedIdentifier(c.in(0), c.offset());
    auto q = c.prepare("SELECT object_type, object_name FROM all_objects WHERE owner = :o AND "
                       "status = 'INVALID' AND object_type IN ('VIEW', 'PROCEDURE', "
                       "'FUNCTION', 'PACKAGE', 'PACKAGE BODY', 'TRIGGER') ORDER BY object_id");
    q->bind("o", Value(owner));
    q->execute();
    std::vector<std::pair<std::string, std::string>> objects;
    while (q->fetch())
        objects.emplace_back(suppliedText(q->value(0)), suppliedText(q->value(1)));
    // All names are collected and the query is released before any ALTER runs, so no recompile
    // runs while the catalog cursor is still open.
    q.reset();
    for (const auto& [type, name] : objects) {
        // A package body is recompiled with the statement ALTER PACKAGE owner.name COMPILE BODY.
        const bool body = type == "PACKAGE BODY";
        const std::string sql = "ALTER " + (body ? std::string("PACKAGE") : type) + " " +
                                quotedName(owner) + "." + quotedName(name) + " COMPILE" +
                                (body ? " BODY" : "");
        try {
            c.prepare(sql)->execute();
        } catch (const OraError& e) {
            // Errors with the two listed codes are ignored so the loop goes on to the next object,
            // which stays INVALID; any other error ends the call.
            if (e.code() != 24344 && e.code() != 4063) throw;
        }
    }
}

void analyzeSchema(SuppliedCall& c) {
    const std::string owner = suppliedIdentifier(c.in(0), c.offset());
    // METHOD is compared case-insensitively, and any value other than DELETE computes statistics.
    const bool remove = upperAscii(suppliedText(c.in(1))) == "DELETE";
    for (const auto& t : schemaTables(c, owner))
        c.prepare("ANALYZE TABLE " + quotedName(owner) + "." + quotedName(t) +
                  (remove ? " DELETE STATISTICS" : " COMPUTE STATISTICS"))
            ->execute();
}

// the text runs as the caller's own statement, as EXECUTE IMMEDIATE would
void execDdl(SuppliedCall& c) {
    c.prepare(suppliedText(c.in(0)))->execute();
}

// DBMS_SESSION.SET_ROLE('r1, r2' | 'ALL' | 'NONE'): the SET ROLE statement
void setRole(SuppliedCall& c) {
    c.prepare("SET ROLE " + suppliedText(c.in(0)))->execute();
}

// DBMS_SESSION.SET_NLS('NLS_DATE_FORMAT', '''DD.MM.YYYY'''): the value is written as it would
// be in ALTER SESSION, a name only of letters and underscores
void setNls(SuppliedCall& c) {
    const std::string param = upperAscii(suppliedText(c.in(0)));
    // The name, uppercased, must start with NLS_ and hold only letters and underscores:
    // NLS_DATE_FORMAT passes, while NLS_DATE_FORMAT=X raises ORA-02248. The value is appended as
    // given, so the caller supplies its quotes.
    bool plain = param.rfind("NLS_", 0) == 0;
    for (char ch : param)
        plain = plain && (std::isalpha((unsigned char)ch) || ch == '_');
    if (!plain) throw OraError(2248, "invalid option for ALTER SESSION", c.offset());
    auto st = c.prepare("ALTER SESSION SET " + param + " = " + suppliedText(c.in(1)));
    st->execute();
}

// DBMS_APPLICATION_INFO: the session keeps the texts (runtime's ora_set_app_info, named
// ORV_SET_APP_INFO in SQL)
void setAppInfo(SuppliedCall& c, std::initializer_list<std::pair<int, size_t>> kindParam) {
    std::string sql = "SELECT ";
    // Builds one SELECT with one orv_set_app_info call per pair. "SELECT " is 7 characters, so a
    // comma is added only once a call already follows it; SET_MODULE yields orv_set_app_info(0,
    // :p0), orv_set_app_info(1, :p1).
    for (const auto& [kind, param] : kindParam)
        sql += std::string(sql.size() > 7 ? ", " : "") + "orv_set_app_info(" +
               std::to_string(kind) + ", :p" + std::to_string(param) + ")";
    auto st = c.prepare(sql + " FROM dual");
    for (const auto& [kind, param] : kindParam)
        st->bind("p" + std::to_string(param), c.in(param));
    st->execute();
    // The single row is fetched and its values dropped; only the calls' effect is kept.
    st->fetch();
}

void readAppInfo(SuppliedCall& c, std::initializer_list<int> kinds) {
    std::string sql = "SELECT ";
    // Same shape as setAppInfo, with one orv_app_info column per kind.
    for (int k : kinds)
        sql += std::string(sql.size() > 7 ? ", " : "") + "orv_app_info(" + std::to_string(k) + ")";
    auto st = c.prepare(sql + " FROM dual");
    st->execute();
    st->fetch();
    size_t i = 0;
    for (int k : kinds) {
        (void)k;
        // The i-th column goes to the i-th OUT parameter, so kinds must list the kinds in
        // parameter order.
        c.out(i, st->value(int(i)));
        ++i;
    }
}

void setModule(SuppliedCall& c) {
    // The kind numbers used here are 0 for the module, 1 for the action and 2 for the client info;
    // each pair is a kind and its parameter position.
    setAppInfo(c, {{0, 0}, {1, 1}});
}
void setAction(SuppliedCall& c) {
    setAppInfo(c, {{1, 0}});
}
void setClientInfo(SuppliedCall& c) {
    setAppInfo(c, {{2, 0}});
}
void readModule(SuppliedCall& c) {
    readAppInfo(c, {0, 1});
}
void readClientInfo(SuppliedCall& c) {
    readAppInfo(c, {2});
}

} // namespace

const std::vector<SuppliedProcedure>& utilityProcedures() {
    // Built on the first call as a function-local static, as the session table below is.
    static const std::vector<SuppliedProcedure> table{
        {"DBMS_UTILITY.DB_VERSION", {{"VERSION", M::Out}, {"COMPATIBILITY", M::Out}}, dbVersion},
        {"DBMS_UTILITY.COMPILE_SCHEMA",
         {{"SCHEMA"}, {"COMPILE_ALL", M::In, false}, {"REUSE_SETTINGS", M::In, false}},
         compileSchema},
        {"DBMS_UTILITY.ANALYZE_SCHEMA",
         {{"SCHEMA"},
          {"METHOD"},
          {"ESTIMATE_ROWS", M::In, false},
          {"ESTIMATE_PERCENT", M::In, false},
          {"METHOD_OPT", M::In, false}},
         analyzeSchema},
        {"DBMS_UTILITY.EXEC_DDL_STATEMENT", {{"PARSE_STRING"}}, execDdl},
    };
    return table;
}

const std::vector<SuppliedProcedure>& sessionProcedures() {
    static const std::vector<SuppliedProcedure> table{
        {"DBMS_SESSION.SET_ROLE", {{"ROLE_CMD"}}, setRole},
        {"DBMS_SESSION.SET_NLS", {{"PARAM"}, {"VALUE"}}, setNls},
        {"DBMS_APPLICATION_INFO.SET_MODULE", {{"MODULE_NAME"}, {"ACTION_NAME"}}, setModule},
        {"DBMS_APPLICATION_INFO.SET_ACTION", {{"ACTION_NAME"}}, setAction},
        {"DBMS_APPLICATION_INFO.SET_CLIENT_INFO", {{"CLIENT_INFO"}}, setClientInfo},
        {"DBMS_APPLICATION_INFO.READ_MODULE",
         {{"MODULE_NAME", M::Out}, {"ACTION_NAME", M::Out}},
         readModule},
        {"DBMS_APPLICATION_INFO.READ_CLIENT_INFO", {{"CLIENT_INFO", M::Out}}, readClientInfo},
    };
    return table;
}

} // namespace plsql

} // namespace orv::engine
