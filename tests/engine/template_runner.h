// Runs tables of dictionary statements, exactly as the program sends them, against the demo
// database and checks the rows it reads back (tst_engine_templates).
#pragma once

#include "common/enginetest.h"

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orv::engine::test::templates {

// SYS as SYSDBA (reads DBA_ through the {P} prefix), HR (a normal user owning the HR schema,
// with SELECT on OE.CUSTOMERS) and AUDITOR (a normal user with SELECT ANY DICTIONARY only).
enum Conn { Sys, Hr, Auditor };

struct Result {
    std::vector<std::string> names;         // column names
    std::vector<std::vector<Value>> values; // rows
    Failure error;                          // code 0 when the statement worked

    std::string cell(size_t r, int c) const { return render(values[r][size_t(c)]); }
    // Rows as lines of the listed columns (all when empty), separated by "|".
    std::vector<std::string> lines(const std::vector<int>& cols = {}) const;
};

// What a row expects; build it with the helpers below.
struct Check {
    enum Kind { Rows, Set, Contains, Error, Columns, Lines, Custom } kind = Rows;
    std::vector<int> cols;
    std::string text;
    std::set<std::string> keys; // Rows/Set: only rows whose first column is one of these
    int code = 0;
    std::function<std::string(const Result&)> fn; // empty text when the check holds
};

// The rows, in this order ("\n" between rows, "|" between the columns listed).
Check rows(const std::string& text, std::vector<int> cols = {});
// Only the rows whose first column is in keys, in the order they come.
Check rowsOf(std::set<std::string> keys, const std::string& text, std::vector<int> cols = {});
// The rows in any order.
Check set(const std::string& text, std::vector<int> cols = {});
// Each of these lines is among the rows.
Check contains(const std::string& text, std::vector<int> cols = {});
Check error(int code);
Check columns(const std::string& names);
// The values of column 0 joined together, each of them ending with a line feed.
Check lines(const std::string& text);
Check custom(std::function<std::string(const Result&)> fn);

struct Row {
    const char* name;
    Conn conn;
    std::string sql; // "{P}" becomes DBA_ on SYS and ALL_ on the normal connections
    Check check;
    std::map<std::string, Value> binds = {};
    std::vector<std::string> setup = {}; // run first on the same connection
    const char* xfail = nullptr;         // reason while the engine gets it wrong
};

// The demo database and the three connections, made once per test program.
class Fixture {
public:
    bool open();
    Session& session(Conn c);
    static std::string prefix(Conn c) { return c == Sys ? "DBA_" : "ALL_"; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Session> sys_, hr_, auditor_;
};

// Adds one data row per table row (column "row": its index).
void addRows(const std::vector<Row>& table);
// Runs table[row] and reports a failing check with QVERIFY2 (or QEXPECT_FAIL when marked).
void runRow(Fixture& f, const std::vector<Row>& table, int row);

} // namespace orv::engine::test::templates
