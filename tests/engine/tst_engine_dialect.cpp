// The Oracle dialect as a 10g server answers it: SQL in, rows or an ORA error out.
#include "common/enginetest.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <thread>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineDialect : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> sys_;

    void rowTable() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
    }
    static void row(const char* name, const char* sql, const char* expected) {
        QTest::newRow(name) << QString(sql) << QString(expected);
    }
    // rows, or the error text when the statement fails
    std::string q(const std::string& sql, const std::vector<Value>& binds = {}) {
        return rowsOrError(*sys_, sql, binds);
    }
    void checkRows() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        std::string got;
        try {
            got = query(*sys_, sql.toStdString());
        } catch (const OraError& e) {
            QFAIL(qPrintable(QString::fromStdString(e.what())));
        }
        QCOMPARE(QString::fromStdString(got), expected);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sys_ = openDb(dir_.filePath("dialect.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        for (const char* sql : {
                 "create table dept (deptno number(2) primary key, dname varchar2(14))",
                 "create table emp (empno number(4) primary key, ename varchar2(10), "
                 "deptno number(2), sal number(7,2), comm number(7,2), mgr number(4), "
                 "hired date)",
                 "insert into dept values (10, 'ACCOUNTING')",
                 "insert into dept values (20, 'RESEARCH')",
                 "insert into dept values (30, 'SALES')",
                 "insert into dept values (40, 'OPERATIONS')",
                 "insert into emp values (1, 'KING', 10, 5000, null, null, "
                 "to_date('17-11-1981', 'DD-MM-YYYY'))",
                 "insert into emp values (2, 'BLAKE', 30, 2850, null, 1, "
                 "to_date('01-05-1981', 'DD-MM-YYYY'))",
                 "insert into emp values (3, 'ALLEN', 30, 1600, 300, 2, "
                 "to_date('20-02-1981 10:30', 'DD-MM-YYYY HH24:MI'))",
                 "insert into emp values (4, 'WARD', 30, 1250, 500, 2, "
                 "to_date('22-02-1981', 'DD-MM-YYYY'))",
                 "insert into emp values (5, 'SMITH', 20, 800, 0, 1, "
                 "to_date('17-12-1980', 'DD-MM-YYYY'))",
                 "insert into emp values (6, 'MILLER', null, 1300, null, 1, null)",
             })
            exec(*sys_, sql);
        sys_->commit();
    }

    // Joins, subqueries, set operators, grouping and ordering.
    void queries_data() {
        rowTable();
        row("(+) on the right",
            "select d.dname, e.ename from dept d, emp e where d.deptno = e.deptno(+) "
            "and d.deptno in (20, 40) order by 1",
            "OPERATIONS|<null>\nRESEARCH|SMITH");
        row("(+) on the left, glued to =",
            "select d.deptno, count(e.empno) from emp e, dept d where e.deptno(+)= d.deptno "
            "group by d.deptno order by 1",
            "10|1\n20|1\n30|3\n40|0");
        row("(+) with a constant condition",
            "select d.deptno, e.ename from dept d, emp e where e.deptno(+) = d.deptno and "
            "e.sal(+) > 2000 order by 1",
            "10|KING\n20|<null>\n30|BLAKE\n40|<null>");
        row("two optional tables",
            "select e.ename, d.dname, m.ename from emp e, dept d, emp m where e.deptno = "
            "d.deptno(+) and e.mgr = m.empno(+) and e.empno in (1, 6) order by 1",
            "KING|ACCOUNTING|<null>\nMILLER|<null>|KING");
        row("(+) against an inline view",
            "select d.dname, x.n from dept d, (select deptno, count(*) n from emp group by "
            "deptno) x where d.deptno = x.deptno(+) order by 1",
            "ACCOUNTING|1\nOPERATIONS|<null>\nRESEARCH|1\nSALES|3");
        row("union sorts and removes duplicates",
            "select deptno from emp where deptno is not null union select deptno from dept",
            "10\n20\n30\n40");
        row("union all keeps duplicates",
            "select count(*) from (select deptno from emp union all select deptno from dept)",
            "10");
        row("intersect", "select deptno from dept intersect select deptno from emp", "10\n20\n30");
        row("minus", "select deptno from dept minus select deptno from emp", "40");
        row("in subquery",
            "select dname from dept where deptno in (select deptno from emp where sal > 2000) "
            "order by 1",
            "ACCOUNTING\nSALES");
        row("not in with a null yields nothing",
            "select count(*) from dept where deptno not in (select deptno from emp)", "0");
        row("exists",
            "select dname from dept d where exists (select 1 from emp e where e.deptno = "
            "d.deptno and e.comm > 0) ",
            "SALES");
        row("scalar subquery in select list",
            "select d.dname, (select max(sal) from emp e where e.deptno = d.deptno) from dept d "
            "where d.deptno = 30",
            "SALES|2850");
        row("aggregates with distinct",
            "select count(distinct deptno), count(deptno), count(*), sum(distinct comm), "
            "avg(comm) from emp",
            "3|5|6|800|266.666666666666666666666666666666666667");
        row("count (distinct x) with a blank", "select count (distinct deptno) from emp", "3");
        row("group by having",
            "select deptno, min(sal), max(sal) from emp group by deptno having count(*) > 1",
            "30|1250|2850");
        row("order by position and alias",
            "select ename nm, sal from emp where deptno = 30 order by 2 desc, nm",
            "BLAKE|2850\nALLEN|1600\nWARD|1250");
        row("nulls last ascending by default", "select comm from emp order by comm",
            "0\n300\n500\n<null>\n<null>\n<null>");
        row("nulls first descending by default", "select comm from emp order by comm desc",
            "<null>\n<null>\n<null>\n500\n300\n0");
        row("nulls first asked for", "select deptno from emp order by deptno nulls first",
            "<null>\n10\n20\n30\n30\n30");
        row("nulls last descending asked for",
            "select deptno from emp order by deptno desc nulls last", "30\n30\n30\n20\n10\n<null>");
        row("optimizer hint is a comment",
            "select /*+ index(e emp_pk) full(d) */ count(*) from emp e", "6");
        row("hint with a line comment", "select --+ rule\n count(*) from dept", "4");
        row("literal glued to order", "select ename from emp where ename = 'KING'order by 1",
            "KING");
        row("literal glued to union",
            "select 'A' from dual where 1 = 1 and 'x' = 'x'union all select 'B' from dual", "A\nB");
        row("alternative quoting", "select q'[it's]', Q'{a}b}', q'!x'y!', nq'<z>' from dual",
            "it's|a}b|x'y|z");
        row("inline view glued to its alias", "select aa.n from (select count(*) n from dept)aa",
            "4");
        row("case searched and simple",
            "select case when sal >= 2000 then 'H' when sal >= 1000 then 'M' else 'L' end, "
            "case deptno when 10 then 'ten' when 30 then 'thirty' end from emp where empno in "
            "(1, 3, 5) order by empno",
            "H|ten\nM|thirty\nL|<null>");
        row("coalesce and nullif",
            "select coalesce(null, null, 3), nullif(1, 1), nullif(1, 2), coalesce(comm, sal) from "
            "emp where empno = 1",
            "3|<null>|1|5000");
    }
    void queries() { checkRows(); }

    void quantifiedAndRows_data() {
        rowTable();
        row("any, some and all over subqueries",
            "select ename from emp where sal > all (select sal from emp where deptno = 30) or "
            "sal = any (select 800 from dual) or sal < some (select 1000 from dual) order by 1",
            "KING\nSMITH");
        row("all of nothing holds, unknown fails",
            "select (select count(*) from emp where sal > all (select sal from emp where 1 = 0)), "
            "(select count(*) from emp where sal < all (select comm from emp where deptno = 30)) "
            "from dual",
            "6|0");
        row("quantified lists", "select count(*) from emp where sal >= all (800, '1250') and "
            "deptno != any (10, 20)", "4");
        row("row values in IN",
            "select ename from emp where (deptno, sal) in (select deptno, max(sal) from emp group "
            "by deptno) and (deptno, ename) not in ((10, 'X'), (30, 'WARD')) order by 1",
            "BLAKE\nKING\nSMITH");
    }
    void quantifiedAndRows() { checkRows(); }

    // SQL has no boolean values: a plain value where a condition belongs is a parse error at the
    // token where the relational operator was due.
    void conditionsAreNotValues() {
        struct Case {
            const char* sql;
            int code;
            const char* at; // the text the error points at ("" for the end)
        };
        const Case cases[] = {
            {"select ename from emp where ename", 920, ""},
            {"select ename from emp where 1 order by 1", 920, "order by 1"},
            {"select ename from emp e join dept d on e.deptno where 1 = 1", 920, "where 1 = 1"},
            {"select deptno from emp group by deptno having sum(sal)", 920, ""},
            {"select ename from emp where sal > 1 and comm", 920, ""},
            {"select case when sal then 1 end from emp", 920, "then 1 end from emp"},
            {"delete from emp where sal + 1", 920, ""},
            {"update emp set sal = 1 where not ename", 920, ""},
            {"select ename from emp where", 936, ""},
            {"select (1, 2) from dual", 907, ", 2) from dual"},
            {"select 1 from dual where (1, 2) in ((1, 2, 3))", 913, "(1, 2, 3))"},
            {"select 1 from dual where (1, 2) in (select 1 from dual)", 947, "select 1 from dual)"},
            // conditions in every form still parse
            {"select count(*) from emp where (sal > 1 or comm is null) and not exists (select 1 "
             "from dual) and ename like 'K%' and sal between 1 and 9999 and deptno in (10, 20) "
             "and (sal >= 0)",
             0, nullptr},
            {"select case deptno when 10 then 'x' end from emp", 0, nullptr},
        };
        for (const auto& c : cases) {
            const Failure f = failure(*sys_, c.sql);
            QVERIFY2(f.code == c.code, c.sql);
            if (c.at) {
                const std::string sql = c.sql;
                QVERIFY2(f.offset == int(sql.size() - std::strlen(c.at)), c.sql);
            }
        }
    }

    // A grouped block shows only what it groups by or aggregates (SQLite would pick any row);
    // the members of a set operation agree on their columns' datatypes.
    void groupsAndSetOperations() {
        struct Case {
            const char* sql;
            const char* result; // rows, or the error with what it points at after "@"
        };
        const Case cases[] = {
            {"select ename, count(*) from emp", "ORA-00937@ename, count(*) from emp"},
            {"select deptno, ename, count(*) from emp group by deptno",
             "ORA-00979@ename, count(*) from emp group by deptno"},
            {"select deptno from emp group by deptno having max(sal) > 2000 and ename is not null",
             "ORA-00979@ename is not null"},
            {"select deptno, count(*) from emp group by deptno order by sal",
             "ORA-00979@sal"},
            {"select e.deptno, upper(d.dname) from emp e, dept d where e.deptno = d.deptno "
             "group by e.deptno",
             "ORA-00979@d.dname) from emp e, dept d where e.deptno = d.deptno group by e.deptno"},
            // the same column however it is named, expressions of grouped columns, aggregates of
            // anything, outer references and constants are all fine
            {"select deptno, e.deptno + 1, count(*) from emp e where deptno = 30 group by "
             "e.deptno",
             "30|31|3"},
            {"select to_char(hired, 'YYYY') y, count(*) from emp where deptno = 30 group by "
             "to_char(hired, 'YYYY') order by y",
             "1981|3"},
            {"select d.dname, (select count(*) from emp e where e.deptno = d.deptno group by "
             "e.deptno) from dept d where d.deptno = 30",
             "SALES|3"},
            {"select 'x', sysdate - sysdate, max(ename) from emp where deptno = 30", ""},
            {"select deptno, count(*) n from emp group by deptno having count(*) > 2 order by n, 1",
             "30|3"},
            {"select * from (select deptno, deptno from emp)", "ORA-00918@* from (select deptno, deptno from emp)"},
            {"select x.* from (select 1 a, 2 a from dual) x", "ORA-00918@x.* from (select 1 a, 2 a from dual) x"},
            {"select distinct ename from emp order by sal", "ORA-01791@sal"},
            {"select distinct deptno d, upper(ename) from emp where deptno = 30 order by d, "
             "upper(ename) desc, 1",
             "30|WARD\n30|BLAKE\n30|ALLEN"},
            {"select e.ename from emp e, dept d where e.deptno = d.deptno(+) or d.deptno = 10",
             "ORA-01719@d.deptno(+) or d.deptno = 10"},
            {"select e.ename from emp e, dept d where d.deptno(+) in (10, 20)",
             "ORA-01719@d.deptno(+) in (10, 20)"},
            // set operations: the columns' datatypes must agree (NULL fits any)
            {"select 1 from dual union select 'a' from dual", "ORA-01790@'a' from dual"},
            {"select ename, sal from emp union all select dname, hired from dept, emp",
             "ORA-01790@hired from dept, emp"},
            {"select null, 1 from dual union select to_date('2000-01-01', 'YYYY-MM-DD'), null "
             "from dual minus select null, 1 from dual",
             "2000-01-01 00:00:00|<null>"},
        };
        for (const auto& c : cases) {
            const std::string expected = c.result;
            const auto at = expected.find('@');
            if (at == std::string::npos) {
                if (expected.empty()) {
                    QCOMPARE(failure(*sys_, c.sql).code, 0);
                } else {
                    QCOMPARE(QString::fromStdString(q(c.sql)), QString::fromStdString(expected));
                }
                continue;
            }
            const Failure f = failure(*sys_, c.sql);
            QVERIFY2(f.code == std::stoi(expected.substr(4, at - 4)), c.sql);
            const std::string sql = c.sql;
            QVERIFY2(f.offset == int(sql.size() - (expected.size() - at - 1)), c.sql);
        }
    }

    void conversionErrors() {
        QCOMPARE(failure(*sys_, "select nvl(comm, 'none') from emp where empno = 1").code, 1722);
        QCOMPARE(failure(*sys_, "select coalesce(comm, 'x') from emp where empno = 1").code, 1722);
        QCOMPARE(failure(*sys_, "select decode('a', 1, 'x') from dual").code, 1722);
        QCOMPARE(failure(*sys_, "select cast(123.4 as number(2)) from dual").code, 1438);
    }

    // Analytic functions over the emp rows: ranks, running sums, neighbours, windows.
    void analytics_data() {
        rowTable();
        row("ranks with ties and partitions",
            "select ename, row_number() over (partition by deptno order by sal desc, ename) rn, "
            "rank() over (order by deptno) r, dense_rank() over (order by deptno) dr from emp "
            "where deptno in (10, 30) order by ename",
            "ALLEN|2|2|2\nBLAKE|1|2|2\nKING|1|1|1\nWARD|3|2|2");
        row("running and partition totals, ratio",
            "select ename, sum(sal) over (order by sal) run, sum(sal) over (partition by deptno) "
            "dept, count(*) over () n, round(ratio_to_report(sal) over (partition by deptno), 4) "
            "ratio from emp where deptno = 30 order by sal",
            "WARD|1250|5700|3|0.2193\nALLEN|2850|5700|3|0.2807\nBLAKE|5700|5700|3|0.5");
        row("ratio to report in exact decimals; a partition summing to zero gives NULL",
            "select to_char(ratio_to_report(x) over (partition by g)) from (select 1 g, 1 x "
            "from dual union all select 1, 2 from dual union all select 2, 0 from dual) order "
            "by g, x",
            ".3333333333333333333333333333333333333333\n.6666666666666666666666666666666666666667"
            "\n<null>");
        row("neighbours and frame edges",
            "select ename, lag(sal) over (order by sal) prev, lead(ename, 1, '-') over (order "
            "by sal) nxt, first_value(ename) over (order by sal rows between unbounded "
            "preceding and unbounded following) lo, last_value(ename) over (order by sal rows "
            "between 1 preceding and 1 following) win from emp where deptno = 30 order by sal",
            "WARD|<null>|ALLEN|WARD|ALLEN\nALLEN|1250|BLAKE|WARD|BLAKE\nBLAKE|1600|-|WARD|BLAKE");
        row("nulls sort last ascending, ntile, percent rank",
            "select ename, rank() over (order by comm) r, ntile(2) over (order by sal) t, "
            "percent_rank() over (order by sal) p, round(cume_dist() over (order by sal), 3) c "
            "from emp where deptno = 30 order by sal",
            "WARD|2|1|0|0.333\nALLEN|1|1|0.5|0.667\nBLAKE|3|2|1|1");
        row("analytics over groups",
            "select deptno, sum(sal), rank() over (order by sum(sal) desc) from emp group by "
            "deptno order by 3",
            "30|5700|1\n10|5000|2\n<null>|1300|3\n20|800|4");
        row("statistics as aggregates and over a window",
            "select variance(sal), round(var_pop(sal), 4), round(stddev(sal), 6), median(sal), "
            "var_samp(comm), round(stddev(comm), 6) from emp where deptno = 30",
            "707500|471666.6667|841.130192|1600|20000|141.421356");
        row("one row: VARIANCE 0, VAR_SAMP null; median of an even count",
            "select variance(sal), var_samp(sal), stddev_samp(sal), median(sal) from emp where "
            "deptno = 10 union all select null, null, null, median(sal) from emp where deptno = 30 "
            "and ename <> 'ALLEN'",
            "0|<null>|<null>|5000\n<null>|<null>|<null>|2050");
        row("sliding variance",
            "select ename, variance(sal) over (order by sal rows between 1 preceding and current "
            "row) from emp where deptno = 30 order by sal",
            "WARD|0\nALLEN|61250\nBLAKE|781250");
        row("rownum filters before the analytics run",
            "select count(*) over () from emp where rownum <= 2", "2\n2");
    }
    void analytics() { checkRows(); }

    void analyticErrors() {
        struct Case {
            const char* sql;
            int code;
        };
        const Case cases[] = {
            {"select ename from emp where rank() over (order by sal) = 1", 30483},
            {"select rank() over () from emp", 30485},
            {"select row_number() from emp", 30484},
            {"select ratio_to_report(sal) over (order by sal) from emp", 30487},
            {"select deptno, sum(sal) over () from emp group by deptno", 979},
            {"select lag(sal, 1, 0, 1) over (order by sal) from emp", 939},
        };
        for (const auto& c : cases)
            QVERIFY2(failure(*sys_, c.sql).code == c.code, c.sql);
    }

    // One row draws a sequence once, however often it names NEXTVAL.
    void nextvalOncePerRow() {
        exec(*sys_, "create sequence once_seq");
        QCOMPARE(q("select once_seq.nextval, once_seq.nextval from dual"), std::string("1|1"));
        exec(*sys_, "create table once_t (a number, b number)");
        exec(*sys_, "insert into once_t select once_seq.nextval, once_seq.nextval + 100 from emp "
                    "where deptno = 30");
        QCOMPARE(q("select count(*), count(distinct a), sum(b - a) / count(*) from once_t"),
                 std::string("3|3|100"));
        QCOMPARE(q("select once_seq.currval from dual"), std::string("4"));
        exec(*sys_, "drop table once_t");
        exec(*sys_, "drop sequence once_seq");
    }

    // NULLs, DECODE, NVL and the implicit conversions.
    void conversions_data() {
        rowTable();
        row("empty string is null", "select count(*) from dual where '' is null", "1");
        row("empty string never equals itself", "select count(*) from dual where '' = ''", "0");
        row("concatenation skips nulls and converts numbers",
            "select 'a' || null || 1 || 2.5 || -3, null || null from dual", "a12.5-3|<null>");
        row("numbers below one lose their zero",
            "select 'x' || 0.5 || '|' || to_char(-0.25) from dual", "x.5|-.25");
        row("concatenation of a date uses the session format",
            "select 'd=' || date '2021-03-15' from dual", "d=15-MAR-21");
        row("decode compares as the first search value and returns as the first result",
            "select decode(1, '01', 'x'), decode(1, '1', 'y'), decode(2, 1, 'a', 2, 3) || '!', "
            "decode(2, 1, 5, 2, '7') + 1, decode('3', 3, 'n') from dual",
            "<null>|y|3!|8|n");
        row("nvl and coalesce take the first argument's type",
            "select nvl(comm, '7') + 1, coalesce(comm, null, '8') + 1, nvl(ename, 1) from emp "
            "where empno = 1",
            "8|9|KING");
        row("letter case of every alphabet",
            "select upper('straße ñandú ǆ'), lower('ÀÉÎ ΣΑΣ Жук'), initcap('élan vital-ÜBER o''neil'), "
            "nls_upper('öl', 'NLS_SORT=BINARY') from dual",
            "STRAßE ÑANDÚ Ǆ|àéî σασ жук|Élan Vital-Über O'Neil|ÖL");
        row("cast rounds to the target's scale and pads CHAR",
            "select cast(12.56 as number(4,1)), cast(2.5 as integer), cast(-2.5 as int), "
            "cast('1234.5' as number(6,-2)), '[' || cast('ab' as char(4)) || ']' from dual",
            "12.6|3|-3|1200|[ab  ]");
        row("CHAR values and literals compare blank-padded",
            "select (select count(*) from dual where 'a' = 'a '), "
            "(select count(*) from dual where 'a ' > 'a'), "
            "(select count(*) from dual where cast('a' as char(3)) = 'a'), "
            "(select count(*) from dual where cast('a' as char(3)) = cast('a' as char(5))), "
            "(select count(*) from (select cast('a' as varchar2(3)) v from dual) where v = 'a ') "
            "from dual",
            "1|0|1|1|0");
        row("decode null matches null",
            "select decode(comm, null, 'none', 0, 'zero', 'some') from emp where empno in (1, 5, "
            "3) order by empno",
            "none\nsome\nzero");
        row("decode without default gives null", "select decode(5, 1, 'one') from dual", "<null>");
        row("decode result takes the first result's type",
            "select decode(2, 1, 'a', 2, 3) || 'x' from dual", "3x");
        row("decode compares as numbers when the first search is a number",
            "select decode('01', 1, 'one', 'other') from dual", "one");
        row("decode number result", "select decode(a, 'N', 1, 2) + 1 from (select 'N' a from dual)",
            "2");
        row("decode used by the column query",
            "select decode('NUMBER','NUMBER','('||nvl(to_char(null),'*')||','||nvl(null,0)||')',"
            "'DATE','','('||22||')') from dual",
            "(*,0)");
        row("nvl of text with a number default yields text",
            "select nvl(a, 99) || '' from (select cast(null as varchar2(10)) a from dual)", "99");
        row("nvl of a number with a text default",
            "select nvl(comm, '1') + 1 from emp where empno = 1", "2");
        row("nvl2", "select nvl2(comm, 'has', 'none'), nvl2(null, 1, 2) from emp where empno = 4",
            "has|2");
        row("text compared with number converts the text",
            "select count(*) from emp where sal > '2000'", "2");
        row("number text in arithmetic", "select '3' * 2, '1.5' + 1 from dual", "6|2.5");
        row("text date in comparison uses the session format",
            "select ename from emp where hired = '17-NOV-81'", "KING");
    }
    void conversions() { checkRows(); }

    // TO_CHAR / TO_DATE masks and the date functions.
    void dates_data() {
        rowTable();
        row("day and month names",
            "select to_char(date '2021-03-15', 'DY DAY Dy Day MON Mon MONTH Month') from dual",
            "MON MONDAY    Mon Monday    MAR Mar MARCH     March    ");
        row("fill mode", "select to_char(date '2021-03-05', 'fmDay, DD Month YYYY') from dual",
            "Friday, 5 March 2021");
        row("12 hour clock",
            "select to_char(to_date('2021-03-15 13:05:09', 'YYYY-MM-DD HH24:MI:SS'), "
            "'HH:MI:SS AM'), to_char(to_date('2021-03-15 00:30', 'YYYY-MM-DD HH24:MI'), 'HH12 "
            "PM') from dual",
            "01:05:09 PM|12 AM");
        row("AM and PM on input",
            "select to_char(to_date('03/15/2021 01:05 PM', 'MM/DD/YYYY HH:MI AM'), "
            "'YYYY-MM-DD HH24:MI') from dual",
            "2021-03-15 13:05");
        row("julian days", "select to_char(date '2000-01-01', 'J'), to_char(to_date('2451545', "
            "'J'), 'YYYY-MM-DD'), to_char(date '1970-01-01', 'J') from dual",
            "2451545|2000-01-01|2440588");
        row("month name on input", "select to_date('15-mar-2021', 'DD-MON-YYYY') from dual",
            "2021-03-15 00:00:00");
        row("input shorter than its mask",
            "select to_date('15-03-2021', 'DD-MM-YYYY HH24:MI:SS') from dual",
            "2021-03-15 00:00:00");
        row("RR century window",
            "select to_char(to_date('01-01-49', 'DD-MM-RR'), 'YYYY'), to_char(to_date('01-01-50', "
            "'DD-MM-RR'), 'YYYY'), to_char(to_date('01-01-99', 'DD-MM-RRRR'), 'YYYY') from dual",
            "2049|1950|1999");
        row("YY takes the current century",
            "select to_char(to_date('01-01-99', 'DD-MM-YY'), 'YYYY') - to_char(sysdate, 'YYYY') "
            "+ mod(to_char(sysdate, 'YYYY'), 100) from dual",
            "99");
        row("date plus and minus numbers",
            "select date '2021-03-01' - 1, date '2021-03-01' + 1/24 from dual",
            "2021-02-28 00:00:00|2021-03-01 01:00:00");
        row("date minus date with time",
            "select to_date('2021-03-02 12:00', 'YYYY-MM-DD HH24:MI') - date '2021-03-01' from "
            "dual",
            "1.5");
        row("add_months keeps the month's last day",
            "select add_months(date '2021-02-28', 1), add_months(date '2021-01-15', -1) from dual",
            "2021-03-31 00:00:00|2020-12-15 00:00:00");
        row("months_between",
            "select months_between(date '2021-03-31', date '2021-02-28'), "
            "months_between(date '2021-03-15', date '2021-02-01'), months_between(date "
            "'2021-01-01', date '2021-03-01') from dual",
            "1|1.45161290322581|-2");
        row("last_day", "select last_day(date '2020-02-10'), last_day(date '2021-12-31') from dual",
            "2020-02-29 00:00:00|2021-12-31 00:00:00");
        row("trunc of dates",
            "select trunc(to_date('2021-08-17 15:00', 'YYYY-MM-DD HH24:MI')), trunc(date "
            "'2021-08-17', 'MM'), trunc(date '2021-08-17', 'YYYY') from dual",
            "2021-08-17 00:00:00|2021-08-01 00:00:00|2021-01-01 00:00:00");
        row("round of dates",
            "select round(to_date('2021-08-17 12:00', 'YYYY-MM-DD HH24:MI')), round(date "
            "'2021-08-16', 'MM'), round(date '2021-08-15', 'MM'), round(date '2021-07-01', "
            "'YYYY') from dual",
            "2021-08-18 00:00:00|2021-09-01 00:00:00|2021-08-01 00:00:00|2022-01-01 00:00:00");
        row("sysdate and systimestamp are now",
            "select count(*) from dual where sysdate > date '2020-01-01' and systimestamp > "
            "timestamp '2020-01-01 00:00:00' and sysdate - sysdate = 0",
            "1");
        row("timestamp fraction",
            "select to_char(timestamp '2021-03-15 10:20:30.123456', 'HH24:MI:SS.FF3') from dual",
            "10:20:30.123");
    }
    void dates() { checkRows(); }

    // Text and number functions.
    void functions_data() {
        rowTable();
        row("instr with four arguments",
            "select instr('CORPORATE FLOOR', 'OR', 3, 2), instr('CORPORATE FLOOR', 'OR', -3, 2), "
            "instr('abc', 'z'), instr('abc', '') from dual",
            "14|2|0|<null>");
        row("substr edge cases",
            "select substr('ABCDEFG', 3, 4), substr('abc', 0, 2), substr('abc', 5), "
            "substr('abc', 2, -1), substr('abc', -2, 5) from dual",
            "CDEF|ab|<null>|<null>|bc");
        row("length of a number and of null",
            "select length(123), length(null), length('héllo') from dual", "3|<null>|5");
        row("case functions",
            "select upper('abc'), lower('ABC'), initcap('hello wORLD o''neil-x') from dual",
            "ABC|abc|Hello World O'Neil-X");
        row("trim forms",
            "select trim(both 'x' from 'xxaxx'), trim(leading 'x' from 'xxa'), trim(trailing "
            "'x' from 'axx'), ltrim('xyxa', 'xy'), rtrim('a  '), '[' || trim('   ') || ']' from "
            "dual",
            "a|a|a|a|a|[]");
        row("padding",
            "select lpad('abc', 2), rpad('a', 3) || '|', lpad('7', 4, '0'), rpad('ab', 5, '12'), "
            "lpad('x', 0) from dual",
            "ab|a  ||0007|ab121|<null>");
        row("replace with null",
            "select replace('abc', null), replace('abcb', 'b', null) from dual", "abc|ac");
        row("to_number",
            "select to_number('12.5'), to_number(' 42 '), to_number('1,234.5', '9,999.9'), "
            "to_number('-7') from dual",
            "12.5|42|1234.5|-7");
        row("round half away from zero",
            "select round(2.5), round(-2.5), round(1234.5678, -2), round(1234.5678, 2), "
            "round(1.005, 2) from dual",
            "3|-3|1200|1234.57|1.01");
        row("trunc of numbers",
            "select trunc(-2.7), trunc(1234.5678, -2), trunc(1.999, 2) from dual", "-2|1200|1.99");
        row("mod abs sign ceil floor",
            "select mod(-7, 3), mod(7, 0), mod(7.5, 2), abs(-2), sign(-3), sign(0), ceil(2.1), "
            "floor(-2.1) from dual",
            "-1|7|1.5|2|-1|0|3|-3");
        row("greatest and least",
            "select greatest(1, '3', 2), greatest('a', 'B'), least('b', 'a', 'c'), "
            "greatest(1, null), least(date '2021-01-02', date '2021-01-01') from dual",
            "3|a|a|<null>|2021-01-01 00:00:00");
        row("to_char of numbers",
            "select to_char(1234.5, '9999.99'), to_char(0.5, '0.00'), to_char(-12, '999'), "
            "to_char(7, '000'), to_char(1234567, '9,999,999') from dual",
            " 1234.50| 0.50| -12| 007| 1,234,567");
        row("decimal arithmetic",
            "select to_char(0.1 + 0.2), to_char(1 - 0.9), 3 * 1.1, 10 / 4, case when 0.1 + 0.2 "
            "= 0.3 then 'eq' end from dual",
            ".3|.1|3.3|2.5|eq");
        row("user, uid and session id",
            "select user, uid, case when userenv('SESSIONID') > 0 then 'ok' end from dual",
            "SYS|0|ok");
    }
    void functions() { checkRows(); }

    // ROWNUM, ROWID, names with $ and #, sequences.
    void pseudoColumns() {
        QCOMPARE(q("select count(*) from emp where rownum < 3"), std::string("2"));
        QCOMPARE(q("select count(*) from emp where rownum <= 4"), std::string("4"));
        QCOMPARE(q("select count(*) from emp where rownum = 1"), std::string("1"));
        QCOMPARE(q("select count(*) from emp where rownum = 2"), std::string("0"));
        QCOMPARE(q("select count(*) from emp where rownum > 1"), std::string("0"));
        // numbered before the ORDER BY, so the top-n needs an inline view
        QCOMPARE(q("select rownum, ename from (select ename from emp order by sal "
                   "desc) where rownum <= 2"),
                 std::string("1|KING\n2|BLAKE"));
        QCOMPARE(q("select rownum r from dept where deptno > 10"), std::string("1\n2\n3"));

        // ROWID: 18 characters of Oracle's alphabet, distinct per row, found again
        auto rids = QString::fromStdString(q("select rowid from emp order by empno")).split('\n');
        QCOMPARE(rids.size(), 6);
        QRegularExpression shape("^[A-Za-z0-9+/]{18}$");
        for (const auto& r : rids)
            QVERIFY2(shape.match(r).hasMatch(), qPrintable(r));
        QCOMPARE(QSet<QString>(rids.begin(), rids.end()).size(), 6);
        QCOMPARE(q("select ename from emp where rowid = '" + rids[2].toStdString() + "'"),
                 std::string("ALLEN"));
        QCOMPARE(q("select e.ename from emp e where e.rowid = :r", {Value(rids[3].toStdString())}),
                 std::string("WARD"));
        QCOMPARE(
            exec(*sys_, "update emp set comm = comm where rowid = '" + rids[3].toStdString() + "'"),
            std::int64_t(1));
        // a ROWID of another table finds nothing here
        std::string deptRid = q("select rowid from dept where deptno = 10");
        QCOMPARE(q("select count(*) from emp where rowid = '" + deptRid + "'"), std::string("0"));
        Failure bad = failure(*sys_, "select count(*) from emp where rowid = 'nonsense'");
        QCOMPARE(bad.code, 1410);

        exec(*sys_, "create table t$x# (a$ number, b# varchar2(5), \"c d\" number)");
        exec(*sys_, "insert into t$x# values (1, 'x', 2)");
        QCOMPARE(q("select a$, b#, \"c d\" from t$x#"), std::string("1|x|2"));
        QCOMPARE(q("select table_name from user_tables where table_name like 'T$%'"),
                 std::string("T$X#"));
        exec(*sys_, "drop table t$x#");

        exec(*sys_, "create sequence seq_a start with 10 increment by 5");
        QCOMPARE(failure(*sys_, "select seq_a.currval from dual").code, 8002);
        QCOMPARE(q("select seq_a.nextval from dual"), std::string("10"));
        QCOMPARE(q("select seq_a.nextval, seq_a.currval from dual"), std::string("15|15"));
        QCOMPARE(q("select sys.seq_a.currval from dual"), std::string("15"));
        exec(*sys_, "create table seqt (n number)");
        QCOMPARE(exec(*sys_, "insert into seqt select seq_a.nextval from dept"), std::int64_t(4));
        QCOMPARE(q("select min(n), max(n) from seqt"), std::string("20|35"));
        exec(*sys_, "drop table seqt");
        exec(*sys_, "drop sequence seq_a");
        QCOMPARE(failure(*sys_, "select seq_a.nextval from dual").code, 2289);
    }

    void binds() {
        // a named bind used twice takes one value
        QCOMPARE(q("select count(*) from emp where sal > :n * 1000 or mgr = :n", {Value(2)}),
                 std::string("4"));
        auto st = sys_->prepare("select ename from emp where sal between :lo and :hi order by 1");
        QCOMPARE(st->parameterNames(), (std::vector<std::string>{"LO", "HI"}));
        st->bind(1, Value(1200));
        st->bind(2, Value("1600"));
        st->execute();
        QStringList names;
        while (st->fetch())
            names << QString::fromStdString(render(st->value(0)));
        QCOMPARE(names, (QStringList{"ALLEN", "MILLER", "WARD"}));
        // positional binds
        QCOMPARE(q("select :1 || :2 from dual", {Value("a"), Value(2)}), std::string("a2"));
        QCOMPARE(exec(*sys_, "update emp set comm = :1 where empno = :2", {Value(1), Value(6)}),
                 std::int64_t(1));
        sys_->rollback();
    }

    // Column types: rounding, length checks, padding and the wide types.
    void types() {
        exec(*sys_, "create table ty (n52 number(5,2), n3 number(3), nm2 number(5,-2), i integer, "
                    "f float, v varchar2(3), c char(4), nc nchar(3), nv nvarchar2(3), "
                    "d date, ts timestamp, cl clob, bl blob, lg long, rw raw(4))");
        exec(*sys_, "insert into ty (n52, n3, nm2, i, f) values (123.456, 12.5, 12345, 2.5, 2.5)");
        QCOMPARE(q("select n52, n3, nm2, i, f from ty"), std::string("123.46|13|12300|3|2.5"));
        exec(*sys_, "delete from ty");

        struct Bad {
            const char* sql;
            int code;
            const char* text;
        };
        const Bad bad[] = {
            {"insert into ty (n52) values (1234.5)", 1438,
             "ORA-01438: value larger than specified precision allowed for this column"},
            {"insert into ty (n3) values (999.5)", 1438, nullptr},
            {"insert into ty (v) values ('abcd')", 12899,
             "ORA-12899: value too large for column \"SYS\".\"TY\".\"V\" (actual: 4, maximum: 3)"},
            {"insert into ty (c) values ('abcde')", 12899,
             "ORA-12899: value too large for column \"SYS\".\"TY\".\"C\" (actual: 5, maximum: 4)"},
            {"insert into ty (nc) values ('abcd')", 12899, nullptr},
            {"insert into ty (nv) values ('abcd')", 12899, nullptr},
            {"insert into ty (rw) values ('0102030405')", 12899, nullptr},
            {"update ty set v = 'long value'", 0, nullptr}, // no rows: nothing checked
        };
        for (const auto& b : bad) {
            Failure f = failure(*sys_, b.sql);
            QVERIFY2(f.code == b.code, b.sql);
            if (b.text) QCOMPARE(QString::fromStdString(f.text), QString(b.text));
        }

        exec(*sys_, "insert into ty (v, c, nc, nv, d, ts, cl, lg, rw) values ('ab', 'ab', 'x', "
                    "'y', to_date('2021-03-15 13:14:15', 'YYYY-MM-DD HH24:MI:SS'), timestamp "
                    "'2021-03-15 13:14:15.5', rpad('x', 5000, 'x'), 'long text', '0aFF')");
        QCOMPARE(q("select '[' || c || ']', length(c), '[' || nc || ']', length(cl), "
                   "lg, rawtohex(rw), to_char(d, 'HH24:MI:SS') from ty"),
                 std::string("[ab  ]|4|[x  ]|5000|long text|0AFF|13:14:15"));
        QCOMPARE(q("select count(*) from ty where c = 'ab' and v = 'ab'"), std::string("1"));
        QCOMPARE(q("select to_char(ts, 'YYYY-MM-DD HH24:MI:SS.FF2') from ty"),
                 std::string("2021-03-15 13:14:15.50"));
        auto st = sys_->prepare("select bl, rw, d, ts from ty");
        st->execute();
        QVERIFY(st->fetch());
        QVERIFY(st->value(0).isNull());
        QCOMPARE(std::get<Bytes>(st->value(1).v), (Bytes{0x0a, 0xff}));
        QCOMPARE(std::get<DateTime>(st->value(2).v), (DateTime{2021, 3, 15, 13, 14, 15, 0}));
        QCOMPARE(std::get<DateTime>(st->value(3).v).nanosecond, 500000000);
        QCOMPARE(st->columns().at(0).type, ColumnType::Blob);
        QCOMPARE(st->columns().at(1).type, ColumnType::Raw);
        QCOMPARE(st->columns().at(3).type, ColumnType::Timestamp);
        auto up = sys_->prepare("update ty set bl = :b");
        up->bind(1, Value(Bytes{1, 2, 3}));
        up->execute();
        QCOMPARE(q("select length(bl), rawtohex(hextoraw('0a1b')) from ty"), std::string("3|0A1B"));
        sys_->rollback();
        exec(*sys_, "drop table ty");
    }

    // A cancel ends a long sort over a join; the session goes on.
    void cancelInsideSortAndJoin() {
        exec(*sys_, "create table many (n number)");
        exec(*sys_, "insert into many values (1)");
        for (int i = 0; i < 10; ++i)
            exec(*sys_, "insert into many select n + 1 from many");
        sys_->commit();
        for (const char* sql :
             {"select a.n, b.n from many a, many b, many c order by a.n * b.n - c.n desc",
              "select count(distinct a.n * 10000 + b.n) from many a, many b, many c",
              "select a.n from many a, many b, many c group by a.n, b.n, c.n"}) {
            std::thread canceller([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                sys_->interrupt();
            });
            Failure f = failure(*sys_, sql);
            canceller.join();
            QVERIFY2(f.code == 1013, sql);
            QCOMPARE(q("select count(*) from many"), std::string("1024"));
        }
        exec(*sys_, "drop table many");
    }

    // Anonymous blocks as load scripts write them: DBMS_OUTPUT lines joined with '|', or the
    // error.
    std::string block(const std::string& text) {
        try {
            auto st = sys_->prepare(text);
            st->execute();
            std::string out;
            for (const auto& line : st->takeOutput())
                out += (out.empty() ? "" : "|") + line;
            return out;
        } catch (const OraError& e) {
            return e.what();
        }
    }

    void plsqlBlocks_data() {
        rowTable();
        row("%TYPE and FOR over a query",
            "declare v emp.sal%TYPE := 0; begin for r in (select sal from emp where deptno = 30) "
            "loop v := v + r.sal; end loop; dbms_output.put_line(v); end;",
            "5700");
        row("%ROWTYPE filled by SELECT * INTO",
            "declare e emp%ROWTYPE; begin select * into e from emp where empno = 3; "
            "dbms_output.put_line(e.ename || ' ' || e.sal || ' ' || to_char(e.hired, "
            "'YYYY-MM-DD HH24:MI')); end;",
            "ALLEN 1600 1981-02-20 10:30");
        row("cursor %ROWTYPE filled by FETCH",
            "declare cursor c is select ename, deptno from emp where empno = 5; r c%ROWTYPE; "
            "begin open c; fetch c into r; close c; dbms_output.put_line(r.ename || r.deptno); "
            "end;",
            "SMITH20");
        row("execute immediate with binds and INTO",
            "declare n number; begin execute immediate 'select count(*) from emp where deptno "
            "= :d' into n using 30; dbms_output.put_line(n); end;",
            "3");
        row("no_data_found and too_many_rows",
            "declare v varchar2(10); begin begin select ename into v from emp where empno = 99; "
            "exception when no_data_found then dbms_output.put_line(sqlcode); end; "
            "select ename into v from emp; exception when too_many_rows then "
            "dbms_output.put_line(sqlerrm); end;",
            "100|ORA-01422: exact fetch returns more than requested number of rows");
        row("raise_application_error text",
            "begin raise_application_error(-20042, 'No such customer: ' || 7); end;",
            "ORA-20042: No such customer: 7\nORA-06512: at line 1");
        row("raise_application_error caught with its code",
            "begin raise_application_error(-20999, 'last'); exception when others then "
            "dbms_output.put_line(sqlcode || ' ' || sqlerrm); end;",
            "-20999 ORA-20999: last");
        row("raise_application_error number out of range",
            "begin raise_application_error(-19999, 'x'); end;",
            "ORA-21000: error number argument to raise_application_error of -19999 is out of "
            "range\nORA-06512: at line 1");
    }
    void plsqlBlocks() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(block(sql.toStdString())), expected);
        sys_->rollback();
    }

    // Statements reuse what earlier ones with the same text prepared: results must follow
    // changes of the tables, and two open cursors on one text must not share a position.
    void repeatedStatements() {
        exec(*sys_, "create table kc (a number)");
        exec(*sys_, "insert into kc values (1)");
        exec(*sys_, "insert into kc values (2)");
        QCOMPARE(q("select a from kc order by a"), std::string("1\n2"));
        exec(*sys_, "alter table kc add (b number default 5)");
        QCOMPARE(q("select a from kc order by a"), std::string("1\n2"));
        QCOMPARE(q("select a, b from kc order by a"), std::string("1|5\n2|5"));
        auto c1 = sys_->prepare("select a from kc order by a");
        auto c2 = sys_->prepare("select a from kc order by a");
        c1->execute();
        c2->execute();
        QVERIFY(c1->fetch() && c1->fetch());
        QVERIFY(c2->fetch());
        QCOMPARE(render(c1->value(0)), std::string("2"));
        QCOMPARE(render(c2->value(0)), std::string("1"));
        c1.reset();
        c2.reset();
        exec(*sys_, "drop table kc");
        QCOMPARE(failure(*sys_, "select a from kc order by a").code, 942);
        exec(*sys_, "create table kc (a varchar2(5))");
        exec(*sys_, "insert into kc values ('x')");
        QCOMPARE(q("select a from kc order by a"), std::string("x"));
        exec(*sys_, "drop table kc");
    }

    // Constraint errors carry the constraint's name.
    void constraintErrors() {
        exec(*sys_, "create table par (id number constraint par_pk primary key, code varchar2(5) "
                    "constraint par_code_uk unique)");
        exec(*sys_, "create table chi (id number, pid number constraint chi_par_fk references "
                    "par(id), qty number constraint chi_qty_ck check (qty > 0), "
                    "nm varchar2(5) not null)");
        exec(*sys_, "insert into par values (1, 'A')");
        exec(*sys_, "insert into chi values (1, 1, 5, 'x')");
        struct Bad {
            const char* sql;
            const char* text;
        };
        const Bad bad[] = {
            {"insert into par values (1, 'B')",
             "ORA-00001: unique constraint (SYS.PAR_PK) violated"},
            {"insert into par values (2, 'A')",
             "ORA-00001: unique constraint (SYS.PAR_CODE_UK) violated"},
            {"insert into chi values (2, 9, 1, 'x')",
             "ORA-02291: integrity constraint (SYS.CHI_PAR_FK) violated - parent key not found"},
            {"delete from par",
             "ORA-02292: integrity constraint (SYS.CHI_PAR_FK) violated - child record found"},
            {"update chi set qty = -1", "ORA-02290: check constraint (SYS.CHI_QTY_CK) violated"},
            {"insert into chi (id, pid, qty) values (3, 1, 1)",
             "ORA-01400: cannot insert NULL into (\"SYS\".\"CHI\".\"NM\")"},
            {"update chi set nm = ''", "ORA-01407: cannot update (\"SYS\".\"CHI\".\"NM\") to NULL"},
        };
        for (const auto& b : bad)
            QCOMPARE(QString::fromStdString(failure(*sys_, b.sql).text), QString(b.text));
        // a NULL check result is not a violation; a NULL foreign key needs no parent
        QCOMPARE(exec(*sys_, "insert into chi values (4, null, null, 'y')"), std::int64_t(1));
        sys_->rollback();
        exec(*sys_, "drop table chi");
        exec(*sys_, "drop table par");
    }
};

QTEST_GUILESS_MAIN(TstEngineDialect)
#include "tst_engine_dialect.moc"
