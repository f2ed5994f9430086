// Statements at and past the engine's limits: long operator chains, long lists, wide select
// lists, long compounds, deep view chains, numeric overflow, group functions where they are not
// allowed, the row generator and the bound on temporary space. Every case runs in a child
// process, so that one that crashes fails its row instead of ending the suite.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

std::string repeat(int n, const std::string& item, const std::string& sep) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? sep : "") + item;
    return s;
}

std::string numbered(int n, const std::string& prefix, const std::string& sep) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += (i > 1 ? sep : "") + prefix + std::to_string(i);
    return s;
}

struct Outcome {
    int code = 0;       // the ORA- code; -1 when the child died
    std::string result; // the rows, or the error text
};

// Runs `body` in a child process and reads what it reports.
Outcome isolated(const std::function<Outcome()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, "pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Outcome o;
        try {
            o = body();
        } catch (const OraError& e) {
            o = {e.code(), e.text()};
        } catch (const std::exception& e) {
            o = {-2, e.what()};
        }
        const std::string msg = std::to_string(o.code) + "\n" + o.result;
        size_t done = 0;
        while (done < msg.size()) {
            const ssize_t w = write(fds[1], msg.data() + done, msg.size() - done);
            if (w <= 0) break;
            done += size_t(w);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string got;
    char buf[4096];
    ssize_t r;
    while ((r = read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, size_t(r));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || got.empty())
        return {-1, "child died" + (WIFSIGNALED(status)
                                        ? " with signal " + std::to_string(WTERMSIG(status))
                                        : std::string())};
    const auto nl = got.find('\n');
    return {std::atoi(got.substr(0, nl).c_str()), got.substr(nl + 1)};
}

} // namespace

class TstEngineLimits : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::string path_;

    std::unique_ptr<Session> open(long long tempLimit = 0) {
        OpenOptions o;
        o.path = path_;
        o.tempSpaceLimit = tempLimit;
        return Session::open(o, "system", "Change_me1", ConnectMode::Normal);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath("limits.db").toStdString();
        auto s = openDb(dir_.filePath("limits.db"), "system", "Change_me1", ConnectMode::Normal,
                        true);
        exec(*s, "create table t (a number, b varchar2(10))");
        exec(*s, "insert into t values (1, 'x')");
        // a chain of 40 views, each over the one before
        exec(*s, "create view v0 as select a, b from t");
        for (int i = 1; i < 40; ++i)
            exec(*s, "create view v" + std::to_string(i) + " as select a, b from v" +
                         std::to_string(i - 1));
        s->commit();
    }

    void statements_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const std::string& sql, int code, const std::string& exp) {
            QTest::newRow(name) << QString::fromStdString(sql) << code
                                << QString::fromStdString(exp);
        };
        const std::string dual = " from dual";
        row("18000 + terms", "select " + repeat(18000, "1", " + ") + dual, 0, "18000");
        row("+ and - mixed, 5000 terms", "select 10 " + repeat(2500, "+ 2 - 1", " ") + dual, 0,
            "2510");
        row("* chain of 3000 terms", "select " + repeat(3000, "1", " * ") + " * 7" + dual, 0, "7");
        row("decimal sum of 30 terms", "select " + repeat(30, "0.1", " + ") + dual, 0, "3");
        row("32 || operands", "select " + repeat(32, "'ab'", " || ") + dual, 0, repeat(32, "ab", ""));
        row("20000 || operands", "select length(" + repeat(20000, "'a'", " || ") + ")" + dual, 0,
            "20000");
        row("|| skips nulls in a long chain",
            "select " + repeat(50, "'a' || null", " || ") + dual, 0, repeat(50, "a", ""));
        row("90 OR terms", "select 1" + dual + " where " + repeat(90, "1 = 0", " or ") + " or 1 = 1",
            0, "1");
        row("20000 OR terms",
            "select 1" + dual + " where " + repeat(20000, "1 = 0", " or ") + " or 1 = 1", 0, "1");
        row("1000 AND terms", "select 1" + dual + " where " + repeat(1000, "1 = 1", " and "), 0,
            "1");
        row("20000 AND terms, one false",
            "select count(*)" + dual + " where " + repeat(20000, "1 = 1", " and ") + " and 1 = 0",
            0, "0");
        row("1000 select-list items", "select count(*) from (select " + numbered(1000, "1 c", ", ") +
                                          dual + ")",
            0, "1");
        row("1001 select-list items", "select " + numbered(1001, "1 c", ", ") + dual, 1792,
            "maximum number of columns in a table or view is 1000");
        row("2001 select-list items", "select " + numbered(2001, "1 c", ", ") + dual, 1792,
            "maximum number of columns in a table or view is 1000");
        row("10000-branch UNION ALL",
            "select count(*) from (" + repeat(10000, "select 1 from dual", " union all ") + ")", 0,
            "10000");
        row("10000-branch UNION", "select count(*) from (" +
                                      repeat(10000, "select 1 from dual", " union ") + ")",
            0, "1");
        row("600 branches, MINUS then UNION ALL",
            "select count(*) from (select 1 from dual minus select 2 from dual union all " +
                repeat(598, "select 1 from dual", " union all ") + ")",
            0, "599");
        row("1000-table join", "select count(*) from " + numbered(1000, "dual d", ", "), 3001,
            "unimplemented feature");
        row("64-table join", "select count(*) from " + numbered(64, "dual d", ", "), 0, "1");
        row("IN list of 1000", "select 1" + dual + " where 1000 in (" + numbered(1000, "", ", ") +
                                   ")",
            0, "1");
        row("IN list of 1001", "select 1" + dual + " where 1 in (" + numbered(1001, "", ", ") + ")",
            1795, "maximum number of expressions in a list is 1000");
        row("DECODE with 256 arguments", "select decode(1, " + repeat(127, "2, 3", ", ") + ", 4)" + dual,
            939, "too many arguments for function");
        row("COALESCE with 200 arguments",
            "select coalesce(" + repeat(199, "null", ", ") + ", 5)" + dual, 0, "5");
        row("group function in WHERE", "select 1 from t where count(*) > 0", 934,
            "group function is not allowed here");
        row("group function in GROUP BY", "select 1 from t group by count(*)", 934,
            "group function is not allowed here");
        row("HAVING without GROUP BY", "select 1 from dual having count(*) > 0", 0, "1");
        row("HAVING without GROUP BY, false", "select 1 from dual having count(*) > 1", 0, "");
        row("overflow of *", "select 1e125 * 100" + dual, 1426, "numeric overflow");
        row("overflow of POWER", "select power(10, 200)" + dual, 1426, "numeric overflow");
        row("overflow of a literal", "select 1e130" + dual, 1426, "numeric overflow");
        row("overflow of SUM", "select sum(x) from (select 9e125 x from dual union all select 9e125 from dual)",
            1426, "numeric overflow");
        row("largest NUMBER", "select 9e125" + dual, 0, "9e+125");
        row("39 nested views", "select a, b from v39", 0, "1|x");
        row("row generator, 20000 rows",
            "select count(*), max(lvl), sum(lvl) from (select level lvl from dual connect by "
            "level <= 20000)",
            0, "20000|20000|200010000");
    }

    void statements() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QString, expected);
        const std::string text = sql.toStdString();
        const Outcome o = isolated([&] {
            auto s = open();
            Failure f = failure(*s, text);
            if (f.code) return Outcome{f.code, f.text};
            return Outcome{0, query(*s, text)};
        });
        QCOMPARE(o.code, code);
        // an error's text as the engine gives it: with its code
        const QString shown =
            code ? QString("ORA-%1: ").arg(code, 5, 10, QChar('0')) + expected : expected;
        QCOMPARE(QString::fromStdString(o.result), shown);
    }

    // 3,000 bind variables in one statement
    void manyBinds() {
        const Outcome o = isolated([&] {
            auto s = open();
            std::vector<Value> binds(3000, Value(1));
            return Outcome{0, query(*s, "select count(*) from dual where " +
                                            numbered(3000, ":b", " = 1 and ") + " = 1",
                                    binds)};
        });
        QCOMPARE(o.code, 0);
        QCOMPARE(QString::fromStdString(o.result), QString("1"));
    }

    // a sort bigger than the session's temporary space fails cleanly; with room it works
    void tempSpaceBound() {
        const std::string sql = "select max(s) from (select lpad('x', 1000, 'x') || level s from "
                                "dual connect by level <= 30000 order by 1 desc)";
        const Outcome small = isolated([&] {
            auto s = open(1 << 20);
            Failure f = failure(*s, sql);
            return Outcome{f.code, f.text};
        });
        QCOMPARE(small.code, 1652);
        QCOMPARE(QString::fromStdString(small.result),
                 QString("ORA-01652: unable to extend temp segment by 128 in tablespace TEMP"));
        const Outcome roomy = isolated([&] {
            auto s = open(1LL << 30);
            return Outcome{0, query(*s, "select count(*) from (" + sql + ")")};
        });
        QCOMPARE(roomy.code, 0);
        QCOMPARE(QString::fromStdString(roomy.result), QString("1"));
    }

    // a view met again on its own way down is circular, however short the chain
    void circularViews() {
        const Outcome o = isolated([&] {
            auto s = open();
            exec(*s, "create view c1 as select a from t");
            exec(*s, "create view c2 as select a from c1");
            exec(*s, "create or replace force view c1 as select a from c2");
            Failure f = failure(*s, "select * from c2");
            return Outcome{f.code, f.text};
        });
        QVERIFY2(o.code == 1731 || o.code == 4063, o.result.c_str());
    }
};

QTEST_GUILESS_MAIN(TstEngineLimits)
#include "tst_engine_limits.moc"
