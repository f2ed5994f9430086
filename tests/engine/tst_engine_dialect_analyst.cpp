// The queries analysts write as a 10g server answers them: subtotals (ROLLUP, CUBE, GROUPING
// SETS), aggregates of aggregates, KEEP, hierarchy columns, USING and NATURAL joins.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

using Case = DialectCase;

} // namespace

// Runs analyst-style queries against one SYSDBA session over a small dept/emp schema and a
// three-row looping link table, and checks the text of each result. initTestCase builds and
// commits the fixtures. Each later slot either passes an array of DialectCase pairs to check() or
// runs statements directly and compares them with QCOMPARE. Expected texts put rows on separate
// lines, '|' between columns and <null> for NULL; an error case gives an ORA code, and any text
// after '@' repeats the statement's tail from where the error sits. All slots share the one
// session, so state a slot leaves is seen by the slots after it.
class TstEngineDialectAnalyst : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The one session every slot runs on; it is assigned only in initTestCase, which QtTest runs
    // before any other private slot.
    std::unique_ptr<Session> sys_;

    // Forwards a range of cases to checkCases on the shared session; callers pass std::begin and
    // std::end of a local array.
    void check(const Case* begin, const Case* end) { checkCases(*sys_, begin, end); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The database file lives in the temporary directory, so each run starts from a new store
        // that is removed along with dir_.
        sys_ = openDb(dir_.filePath("analyst.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        // The rows are picked for the edge cases below: MILLER has no department and no hire date,
        // KING has no manager, SMITH has a zero commission, and department 40 has no employees.
        // Walked by prior id = parent, the link rows lead 1 -> 2 -> 3 -> 1.
        for (const char* sql : {
                 "create table dept (deptno number(2) primary key, dname varchar2(14))",
                 "create table emp (empno number(4) primary key, ename varchar2(10), "
                 "deptno number(2), sal number(7,2), comm number(7,2), mgr number(4), "
                 "hired date)",
                 "insert into dept values (10, 'ACCOUNTING')",
                 "insert into dept values (20, 'RESEARCH')",
                 "insert into dept values (30, 'SALES')",
                 "insert into dept values (40, 'OPERATIONS')",
                 "insert into emp values (1, 'KING', 10, 5000, null, null, date '1981-11-17')",
                 "insert into emp values (2, 'BLAKE', 30, 2850, null, 1, date '1981-05-01')",
                 "insert into emp values (3, 'ALLEN', 30, 1600, 300, 2, date '1981-02-20')",
                 "insert into emp values (4, 'WARD', 30, 1250, 500, 2, date '1981-02-22')",
                 "insert into emp values (5, 'SMITH', 20, 800, 0, 1, date '1980-12-17')",
                 "insert into emp values (6, 'MILLER', null, 1300, null, 1, null)",
                 // a loop: 1 -> 2 -> 3 -> 1
                 "create table link (id number, parent number)",
                 "insert into link values (1, 3)",
                 "insert into link values (2, 1)",
                 "insert into link values (3, 2)",
             })
            exec(*sys_, sql);
        // Commits the fixtures so that the rollback in dml() does not undo them.
        sys_->commit();
    }

    // Each grouping set is grouped on its own; what a set does not group by reads as NULL
    // outside aggregates, and GROUPING() tells those NULLs from the data's.
    void groupingSets() {
        // Worked total: the department sums 5000, 800 and 5700, plus MILLER's 1300 in the
        // NULL-department group, make the rollup's 12800. Both of those rows read NULL in deptno,
        // and only g, which is 1 for the subtotal, tells them apart. In the GROUPING SETS case,
        // GROUPING_ID(deptno, mgr) is 1 for (deptno), 2 for (mgr) and 3 for (), and that fixes the
        // order of its rows.
        const Case cases[] = {
            {"select deptno, grouping(deptno) g, sum(sal) from emp group by rollup(deptno) "
             "order by deptno, g",
             "10|0|5000\n20|0|800\n30|0|5700\n<null>|0|1300\n<null>|1|12800"},
            // with no ORDER BY each group's total follows its rows
            {"select deptno, count(*) from emp where deptno is not null group by rollup(deptno)",
             "10|1\n20|1\n30|3\n<null>|5"},
            {"select deptno, mgr, count(*) from emp where deptno in (20, 30) group by "
             "cube(deptno, mgr) order by 1, 2",
             "20|1|1\n20|<null>|1\n30|1|1\n30|2|2\n30|<null>|3\n<null>|1|2\n<null>|2|2\n"
             "<null>|<null>|4"},
            {"select deptno, mgr, sum(sal) from emp where deptno = 30 group by grouping sets "
             "((deptno), (mgr), ()) order by grouping_id(deptno, mgr), 1, 2",
             "30|<null>|5700\n<null>|1|2850\n<null>|2|2850\n<null>|<null>|5700"},
            // a set named twice comes twice, told apart by GROUP_ID()
            {"select deptno, grouping_id(deptno), group_id() from emp where deptno = 10 "
             "group by grouping sets (deptno, deptno, ()) order by 3, 2",
             "10|0|0\n<null>|1|0\n10|0|1"},
            {"select deptno, mgr, count(*) from emp where deptno = 30 group by deptno, "
             "rollup(mgr) order by 2",
             "30|1|1\n30|2|2\n30|<null>|3"},
            {"select deptno, mgr, count(*) from emp where deptno = 30 group by "
             "rollup((deptno, mgr)) order by 1, 2",
             "30|1|1\n30|2|2\n<null>|<null>|3"},
            // expressions of a grouped column, HAVING and sort keys see the NULL; aggregates
            // still read the rows
            {"select nvl(to_char(deptno), 'All'), sum(sal) from emp where deptno is not null "
             "group by rollup(deptno) order by grouping(deptno), deptno",
             "10|5000\n20|800\n30|5700\nAll|11500"},
            {"select deptno, sum(sal), max(deptno) from emp group by rollup(deptno) having "
             "grouping(deptno) = 1",
             "<null>|12800|30"},
            {"select deptno, grouping(deptno) from emp where deptno = 20 group by deptno", "20|0"},
            {"select sal from emp group by rollup(deptno)",
             "ORA-00979@sal from emp group by rollup(deptno)"},
            {"select grouping(sal) from emp group by rollup(deptno)",
             "ORA-00979@sal) from emp group by rollup(deptno)"},
            {"select grouping(deptno) from emp", "ORA-30481@grouping(deptno) from emp"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // Aggregates of aggregates: the inner ones per group, the outer ones over the groups.
    void nestedAggregates() {
        // Grouped by deptno: 10 has 5000, 20 has 800, 30 has 2850, 1600 and 1250, and NULL has
        // 1300. COUNT(COUNT(*)) counts those 4 groups, MIN(SUM) is 800, and AVG(MAX) is (5000 +
        // 800 + 2850 + 1300) / 4 = 2487.5, which rounds to 2488. With deptno > 10 and HAVING
        // COUNT(*) > 1, only department 30 is left, so MAX(AVG) is 5700 / 3 = 1900.
        const Case cases[] = {
            {"select max(avg(sal)) from emp group by deptno", "5000"},
            {"select count(count(*)), min(sum(sal)), round(avg(max(sal))) from emp group by deptno",
             "4|800|2488"},
            {"select max(avg(sal)) from emp where deptno > 10 group by deptno having count(*) > 1",
             "1900"},
            {"select deptno, max(avg(sal)) from emp group by deptno",
             "ORA-00937@deptno, max(avg(sal)) from emp group by deptno"},
            {"select max(avg(sal)) from emp", "ORA-00978@max(avg(sal)) from emp"},
            {"select sum(max(min(sal))) from emp group by deptno",
             "ORA-00935@min(sal))) from emp group by deptno"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // KEEP (DENSE_RANK FIRST|LAST ...): the aggregate over the rows that sort first or last,
    // NULLs sorting as Oracle's do.
    void keep() {
        // Ordered by comm, the three rows whose comm is NULL (KING, BLAKE, MILLER) sort last, so
        // MAX(ename) over the last rank is MILLER. mgr desc puts KING's NULL manager first. In the
        // three-column case, the first rank by deptno is KING alone (count 1). The last rank by
        // deptno with NULLs first is department 30 (sum 5700). The first rank by comm descending
        // with NULLs last is WARD's 500 (average 1250).
        const Case cases[] = {
            {"select max(ename) keep (dense_rank first order by sal) from emp", "SMITH"},
            {"select deptno, min(sal) keep (dense_rank last order by hired) from emp where "
             "deptno = 30 group by deptno",
             "30|2850"},
            {"select max(ename) keep (dense_rank last order by comm) from emp", "MILLER"},
            {"select min(ename) keep (dense_rank first order by mgr desc, sal) from emp", "KING"},
            {"select count(*) keep (dense_rank first order by deptno), sum(sal) keep (dense_rank "
             "last order by deptno nulls first), avg(sal) keep (dense_rank first order by comm "
             "desc nulls last) from emp",
             "1|5700|1250"},
            {"select count(sal) keep (dense_rank first order by sal) from emp where 1 = 0", "0"},
            {"select max(ename) keep (first order by sal) from emp",
             "ORA-02000@first order by sal) from emp"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // The path, root, leaf and cycle columns of a walk, and the order of siblings.
    void hierarchy() {
        // KING is the only root. Ordering siblings either by ename or by sal descending gives
        // BLAKE, MILLER, SMITH under him, with ALLEN and WARD under BLAKE. Starting from the rows
        // with mgr = 1 makes BLAKE, MILLER and SMITH roots, and only BLAKE's tree has more than
        // one row (3). On link, NOCYCLE stops at id 3, whose child would be id 1 again, and flags
        // it with CONNECT_BY_ISCYCLE. Without NOCYCLE the same walk fails.
        const Case cases[] = {
            {"select ename, sys_connect_by_path(ename, '/'), connect_by_root ename, "
             "connect_by_isleaf, level from emp start with mgr is null connect by prior empno = "
             "mgr order siblings by ename",
             "KING|/KING|KING|0|1\nBLAKE|/KING/BLAKE|KING|0|2\nALLEN|/KING/BLAKE/ALLEN|KING|1|3\n"
             "WARD|/KING/BLAKE/WARD|KING|1|3\nMILLER|/KING/MILLER|KING|1|2\n"
             "SMITH|/KING/SMITH|KING|1|2"},
            {"select ename from emp start with mgr is null connect by prior empno = mgr order "
             "siblings by sal desc",
             "KING\nBLAKE\nALLEN\nWARD\nMILLER\nSMITH"},
            {"select connect_by_root ename, sys_connect_by_path(empno, '>') from emp start with "
             "ename = 'BLAKE' connect by prior empno = mgr",
             "BLAKE|>2\nBLAKE|>2>3\nBLAKE|>2>4"},
            {"select connect_by_root ename r, count(*) from emp start with mgr = 1 connect by "
             "prior empno = mgr group by connect_by_root ename having count(*) > 1 order by r",
             "BLAKE|3"},
            {"select id, level, connect_by_iscycle, connect_by_isleaf from link start with id = 1 "
             "connect by nocycle prior id = parent",
             "1|1|0|0\n2|2|0|0\n3|3|1|0"},
            {"select id from link start with id = 1 connect by prior id = parent", "ORA-01436"},
            {"select connect_by_iscycle from link start with id = 1 connect by prior id = parent",
             "ORA-30930@prior id = parent"},
            {"select ename from emp start with connect_by_root ename = 'KING' connect by prior "
             "empno = mgr",
             "ORA-30007@connect_by_root ename = 'KING' connect by prior empno = mgr"},
            {"select sys_connect_by_path(ename, '/') from emp",
             "ORA-30002@sys_connect_by_path(ename, '/') from emp"},
            {"select ename from emp order siblings by ename", "ORA-30929@ename"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // USING and NATURAL joins name the joined column once and unqualified.
    void joins() {
        // MILLER has no department and department 40 has no employees, so the full join keeps
        // exactly those two unmatched rows. The cross join pairs 6 employees with 4 departments,
        // giving 24 rows. SELECT * over the natural join lists the shared deptno first, then
        // dept's other columns, then emp's.
        const Case cases[] = {
            {"select deptno, ename, dname from emp join dept using (deptno) where deptno = 30 "
             "order by ename",
             "30|ALLEN|SALES\n30|BLAKE|SALES\n30|WARD|SALES"},
            {"select e.deptno from emp e join dept d using (deptno)",
             "ORA-25154@e.deptno from emp e join dept d using (deptno)"},
            {"select dname, ename from dept natural join emp where dname = 'RESEARCH'",
             "RESEARCH|SMITH"},
            {"select * from dept natural join emp where empno = 5",
             "20|RESEARCH|5|SMITH|800|0|1|1980-12-17 00:00:00"},
            {"select deptno, dname, ename from dept full join emp using (deptno) where dname is "
             "null or ename is null order by ename",
             "<null>|<null>|MILLER\n40|OPERATIONS|<null>"},
            {"select count(*) from emp cross join dept", "24"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // Regular expressions in Oracle's syntax; positions count characters.
    void regularExpressions() {
        // With occurrence 2, REGEXP_REPLACE changes only the second 'a', giving aba. A NULL
        // replacement over 'aaa' gives NULL, and a NULL pattern leaves the source unchanged.
        // Starting at position 3 skips the first 'b', so the next one is at 5; return option 1
        // gives the position after the match, which is 3. The escaped bytes in the last column
        // count as one character, so 'l' is at 3. The 'i' flag matches ALLEN and SMITH, and 'n'
        // lets '.' match the newline.
        const Case cases[] = {
            {"select regexp_substr('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,') from dual",
             ", Redwood Shores,"},
            {"select regexp_instr('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6) from "
             "dual",
             "37"},
            {"select regexp_replace('500   Oracle     Parkway', '( ){2,}', ' ') from dual",
             "500 Oracle Parkway"},
            {"select regexp_replace('John Smith', '(\\w+) (\\w+)', '\\2, \\1') from dual",
             "Smith, John"},
            {"select regexp_replace('aaa', 'a', 'b', 1, 2), regexp_replace('aaa', 'a', null), "
             "regexp_replace('abc', null, 'x') from dual",
             "aba|<null>|abc"},
            {"select regexp_substr('abcabc', 'b', 3), regexp_instr('abcabc', 'b', 3), "
             "regexp_instr('abc', 'b', 1, 1, 1), regexp_instr('h\xc3\xa9llo', 'l') from dual",
             "b|5|3|3"},
            {"select regexp_substr('abc', 'x'), regexp_instr('abc', 'x'), "
             "regexp_substr('abc123def', '[[:digit:]]+') from dual",
             "<null>|0|123"},
            {"select count(*) from emp where regexp_like(ename, '^(a|s)', 'i')", "2"},
            {"select count(*) from emp where regexp_like(ename, '^a')", "0"},
            {"select case when regexp_like('a' || chr(10) || 'b', 'a.b') then 1 else 0 end, case "
             "when regexp_like('a' || chr(10) || 'b', 'a.b', 'n') then 1 else 0 end from dual",
             "0|1"},
            {"select 1 from dual where regexp_like('a', '(')", "ORA-12725"},
            {"select regexp_substr('a', 'a', 0) from dual", "ORA-01428"},
            {"select 1 from dual where regexp_like('a', 'a', 'z')", "ORA-01760"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // REMAINDER subtracts n times the rounded quotient. 11 / 4 = 2.75 rounds to 3, giving 11 - 12
    // = -1, while 10 / 4 = 2.5 and 7 / 2 = 3.5 go to the even quotients 2 and 4, giving 2 and -1.
    // WIDTH_BUCKET(5000, 1000, 6000, 5) uses buckets 1000 wide, so 5000 lands in (5000 - 1000) /
    // 1000 + 1 = 5. A value below the range gives 0, the upper bound itself gives 6, and the
    // reversed range 10 to 0 puts 2 in bucket 5.
    void numberAndTextFunctions() {
        const Case cases[] = {
            {"select bitand(12, 10), bitand(null, 1) from dual", "8|<null>"},
            {"select soundex('SMYTHE'), soundex('Smith'), soundex('Ashcraft'), soundex('Tymczak'), "
             "soundex('Pfister'), soundex('123') from dual",
             "S530|S530|A261|T522|P236|<null>"},
            {"select remainder(11, 4), remainder(10, 4), remainder(-11, 4), remainder(7, 2), "
             "remainder(5.5, 2) from dual",
             "-1|2|1|-1|-0.5"},
            {"select remainder(1, 0) from dual", "ORA-01476"},
            {"select width_bucket(5000, 1000, 6000, 5), width_bucket(999, 1000, 6000, 5), "
             "width_bucket(6000, 1000, 6000, 5), width_bucket(2, 10, 0, 5), "
             "width_bucket(null, 1, 2, 3) from dual",
             "5|0|6|5|<null>"},
            {"select width_bucket(1, 1, 2, 0) from dual", "ORA-30494"},
            {"select length(rawtohex(sys_guid())), count(distinct rawtohex(sys_guid())) from emp",
             "32|6"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // ISO weeks and years, ordinal and spelled numbers, and the weeks TRUNC and ROUND go to.
    void dateFormats() {
        // 2026-12-13 is a Sunday in ISO week 50 and in the second week of its month. 2021-01-01
        // still belongs to ISO week 53 of 2020, whose ISO year starts on 2019-12-30. DAY truncates
        // to the preceding Sunday. ROUND by DAY takes a Wednesday back to that Sunday but a
        // Thursday forward to the next. WW weeks start on the weekday of 1 January, which in 2026
        // is a Thursday.
        const Case cases[] = {
            {"select to_char(date '2026-12-13', 'IW IYYY W'), to_char(date '2021-01-01', "
             "'IW-IYYY IY I') from dual",
             "50 2026 2|53-2020 20 0"},
            {"select to_char(date '2026-12-13', 'DDTH DDSP DDSPTH Ddspth ddth'), "
             "to_char(date '2026-12-01', 'fmDdth') from dual",
             "13TH THIRTEEN THIRTEENTH Thirteenth 13th|1st"},
            {"select trunc(date '2026-12-13', 'IW'), trunc(date '2026-12-16', 'DAY'), "
             "round(date '2026-12-16', 'DAY'), round(date '2026-12-17', 'DY') from dual",
             "2026-12-07 00:00:00|2026-12-13 00:00:00|2026-12-13 00:00:00|2026-12-20 00:00:00"},
            {"select trunc(date '2021-01-01', 'IYYY'), trunc(date '2026-12-13', 'WW') from dual",
             "2019-12-30 00:00:00|2026-12-10 00:00:00"},
        };
        check(std::begin(cases), std::end(cases));
    }

    // The language settings (the session's date format as set), the product's components and
    // the list of dictionary views.
    void dictionaryListings() {
        // The session lists 17 language parameters and V$NLS_PARAMETERS lists 19. The first case
        // needs DD-MON-RR to still be in force, so these cases must run before the ALTER below.
        const Case cases[] = {
            {"select value from nls_session_parameters where parameter = 'NLS_DATE_FORMAT'",
             "DD-MON-RR"},
            {"select (select count(*) from nls_session_parameters), (select count(*) from "
             "v$nls_parameters), (select value from nls_database_parameters where parameter = "
             "'NLS_CHARACTERSET') from dual",
             "17|19|AL32UTF8"},
            {"select version, status from product_component_version where product like 'PL/SQL%'",
             "10.2.0.1.0|Production"},
            {"select table_name from dict where table_name in ('DBA_TABLES', 'USER_TABLES', "
             "'DICT', 'V$VERSION') order by 1",
             "DBA_TABLES\nDICT\nUSER_TABLES\nV$VERSION"},
        };
        check(std::begin(cases), std::end(cases));
        // Sets a format, reads it back through the other view, and then restores DD-MON-RR so the
        // later slots on this session see the default again.
        exec(*sys_, "alter session set nls_date_format = 'YYYY-MM-DD'");
        QCOMPARE(QString::fromStdString(query(*sys_, "select value from v$nls_parameters where "
                                                     "parameter = 'NLS_DATE_FORMAT'")),
                 QString("YYYY-MM-DD"));
        exec(*sys_, "alter session set nls_date_format = 'DD-MON-RR'");
    }

    // CREATE TABLE (names) AS query (NOT NULL columns stay so), SET (a, b) = (query), ROWNUM
    // batches, CALL.
    void dml() {
        // NO keeps NOT NULL from dept's primary-key column, and NAME gets it from its own primary
        // key, so both read N in user_tab_columns.
        exec(*sys_, "create table dept_copy (no, name primary key) as select deptno, dname from "
                    "dept where deptno < 30");
        QCOMPARE(QString::fromStdString(query(*sys_, "select no, name from dept_copy order by 1")),
                 QString("10|ACCOUNTING\n20|RESEARCH"));
        QCOMPARE(QString::fromStdString(
                     query(*sys_, "select column_name, data_type, nullable from user_tab_columns "
                                  "where table_name = 'DEPT_COPY' order by column_id")),
                 QString("NO|NUMBER|N\nNAME|VARCHAR2|N"));
        exec(*sys_, "create table emp2 as select * from emp");
        // Only SMITH is in department 20, so one row changes: sal becomes 800 * 2 = 1600 and comm
        // becomes 7.
        QCOMPARE(exec(*sys_, "update emp2 e set (sal, comm) = (select x.sal * 2, 7 from emp x "
                             "where x.empno = e.empno) where deptno = 20"),
                 std::int64_t(1));
        QCOMPARE(QString::fromStdString(query(*sys_, "select sal, comm from emp2 where empno = 5")),
                 QString("1600|7"));
        // a batch: the first rows the rest of the condition selects
        QCOMPARE(exec(*sys_, "delete from emp2 where deptno = 30 and rownum <= 2"),
                 std::int64_t(2));
        // Department 30 had three rows and the ROWNUM batch took two of them, leaving one.
        QCOMPARE(
            QString::fromStdString(query(*sys_, "select count(*) from emp2 where deptno = 30")),
            QString("1"));
        // 2 > rownum admits only the first row.
        QCOMPARE(exec(*sys_, "update emp2 set ename = lower(ename) where 2 > rownum"),
                 std::int64_t(1));
        // A row numbered 1 fails rownum = 2 and is not kept, so no row ever gets the number 2 and
        // nothing is deleted.
        QCOMPARE(exec(*sys_, "delete from emp2 where rownum = 2"), std::int64_t(0));
        exec(*sys_, "create or replace procedure bump(n number) is begin update emp2 set sal = "
                    "sal + n where empno = 1; end;");
        // CALL runs the procedure, which adds 10 to KING's 5000.
        exec(*sys_, "call bump(10)");
        QCOMPARE(QString::fromStdString(query(*sys_, "select sal from emp2 where empno = 1")),
                 QString("5010"));
        // Rolls back the session's open changes before the error cases run on the same session.
        sys_->rollback();
        // The column lists name one column for a two-column query, include a type, or come without
        // AS. The SET lists have more or fewer targets than the query has columns. The last CALL
        // leaves out bump's argument.
        const Case cases[] = {
            {"create table bad (a) as select 1, 2 from dual", "ORA-01730@select 1, 2 from dual"},
            {"create table bad (a number) as select 1 from dual",
             "ORA-01773@number) as select 1 from dual"},
            {"create table bad (a)", "ORA-00902@)"},
            {"update emp set (sal, comm) = (select 1 from dual)", "ORA-00947@select 1 from dual)"},
            {"update emp set (sal) = (select 1, 2 from dual)", "ORA-00913@select 1, 2 from dual)"},
            {"call bump", "ORA-06576@"},
        };
        check(std::begin(cases), std::end(cases));
    }
};

// Builds a main that runs the slots in declaration order under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstEngineDialectAnalyst)
#include "tst_engine_dialect_analyst.moc"
