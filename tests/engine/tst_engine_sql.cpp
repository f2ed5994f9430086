// SQL in, rows or an ORA error out.
#include "common/enginetest.h"
#include "front/parser.h"

#include <QTemporaryDir>
#include <QtTest>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv::engine;
using namespace orv::engine::test;

// Drives the engine with SQL text through one SYSDBA session and checks rendered rows, ORA codes
// and error offsets. QtTest runs the slots in declaration order and all of them share the data
// that initTestCase commits, so a later slot sees whatever an earlier one leaves behind. For that
// reason the slots roll back or drop the changes that later expectations depend on.
class TstEngineSql : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The one session every slot runs through; it is opened in initTestCase and lives as long as
    // the test object, which also keeps the temporary directory holding the database file.
    std::unique_ptr<Session> sys_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The database file sits in the temporary directory, so each run starts from an empty
        // database, and the session connects as SYS with SysDba rights.
        sys_ = openDb(dir_.filePath("sql.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        // Builds the fixture: dept has 10, 20 and 40, and emp has one employee in dept 20 and two
        // in dept 10. Dept 40 stays without staff so outer joins, MINUS and NOT EXISTS have a row
        // to find. SMITH's big value and null comm, and ALLEN's time of day, feed specific rows
        // below.
        for (const char* sql : {
                 "create table dept (deptno number(2) primary key, dname varchar2(14), loc "
                 "char(8))",
                 "create table emp (empno number(4) constraint emp_pk primary key, ename "
                 "varchar2(10) "
                 "not null, sal number(7,2), deptno number(2) references dept(deptno), hiredate "
                 "date, comm number, big number)",
                 "insert into dept values (10, 'ACCOUNTING', 'NEW YORK')",
                 "insert into dept values (20, 'RESEARCH', 'DALLAS')",
                 "insert into dept values (40, 'OPERATIONS', 'BOSTON')",
                 "insert into emp values (7369, 'SMITH', 800, 20, to_date('17-12-1980', "
                 "'DD-MM-YYYY'), null, 9007199254740993)",
                 "insert into emp values (7499, 'ALLEN', 1600.5, 10, to_date('1981-02-20 "
                 "13:45:00', 'YYYY-MM-DD HH24:MI:SS'), 300, null)",
                 "insert into emp values (7521, 'WARD', 1250, 10, date '1981-02-22', 500, null)",
             })
            exec(*sys_, sql);
        // Commits the fixture so every later rollback returns to exactly these three depts and
        // three employees rather than to an empty schema.
        sys_->commit();
    }

    // One row per query: the expected text joins columns with | and rows with newlines, and writes
    // a NULL as <null>. Each query runs against the committed fixture.
    void rows_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Each row's label names the behaviour it pins down, so a failing row is identified by
        // that label in the test output.
        auto row = [](const char* name, const char* sql, const char* expected) {
            QTest::newRow(name) << QString(sql) << QString(expected);
        };
        row("dual", "select 1, 'a', null from dual", "1|a|<null>");
        // An empty literal is NULL here, so nvl takes its second argument.
        row("empty string is null", "select nvl('', 'was null') from dual", "was null");
        // Concatenation treats NULL as an empty piece instead of making the whole result NULL.
        row("concat skips nulls", "select 'a' || null || 'b' from dual", "ab");
        // Unlike =, decode matches a NULL search value against a NULL case.
        row("decode null matches null", "select decode(null, null, 'yes', 'no') from dual", "yes");
        row("decode default", "select decode(3, 1, 'one', 2, 'two', 'many') from dual", "many");
        // substr with -3 counts from the end, giving the last three characters, and instr with
        // occurrence 2 finds the second l at position 4.
        row("text functions",
            "select substr('hello', 2, 3), substr('hello', -3), instr('hello', 'l', 1, 2), "
            "length('hello'), upper('x'), lower('X'), initcap('hello world') from dual",
            "ell|llo|4|5|X|x|Hello World");
        row("trim and pad",
            "select trim('  a  '), ltrim('xxa', 'x'), lpad('7', 3, '0'), rpad('ab', 4, '*') from "
            "dual",
            "a|a|007|ab**");
        // length('') is NULL rather than 0, because the empty string is already NULL.
        row("length of empty is null", "select length('') from dual", "<null>");
        row("replace", "select replace('a.b.c', '.', '::'), replace('abc', 'b') from dual",
            "a::b::c|ac");
        // Division gives 3.5 for 7/2 but a plain 2 for 6/3, so whole results print without a
        // fraction; round(2.567, 2) is 2.57 while trunc(2.567, 1) cuts to 2.5.
        row("arithmetic",
            "select 7/2, 6/3, mod(7, 2), round(2.567, 2), trunc(2.567, 1), -3 + 1 from dual",
            "3.5|2|1|2.57|2.5|-2");
        // SMITH's big value is 2^53 + 1, one past where a double holds every integer. Adding 0
        // must keep the final 3, so arithmetic cannot pass through floating point.
        row("integer precision kept", "select big, big + 0 from emp where empno = 7369",
            "9007199254740993|9007199254740993");
        row("to_char of date",
            "select to_char(hiredate, 'DD-MON-YYYY HH24:MI:SS') from emp where empno = 7499",
            "20-FEB-1981 13:45:00");
        // The leading blank in ' 1,234.50' is the sign position the format reserves, and to_char
        // without a format prints the bare number.
        row("to_char of number", "select to_char(1234.5, '9,999.99'), to_char(42) from dual",
            " 1,234.50|42");
        row("date plus days", "select to_char(date '2021-01-31' + 1, 'YYYY-MM-DD') from dual",
            "2021-02-01");
        // The difference of two dates is a number of days, and February 2021 has 28.
        row("date minus date", "select date '2021-03-01' - date '2021-02-01' from dual", "28");
        // Adding a month to 31 January lands on 28 February, the last day of the shorter month,
        // instead of overflowing into March. A date printed without to_char shows as YYYY-MM-DD
        // HH24:MI:SS.
        row("add_months end of month", "select add_months(date '2021-01-31', 1) from dual",
            "2021-02-28 00:00:00");
        // ALLEN was hired at 13:45 on the literal's day, so he counts as later than that midnight;
        // WARD falls two days after.
        row("date compare with time",
            "select ename from emp where hiredate > date '1981-02-20' order by 1", "ALLEN\nWARD");
        row("trunc date", "select trunc(hiredate) from emp where empno = 7499",
            "1981-02-20 00:00:00");
        // The 2 in ORDER BY picks the second select item, sal, so the descending order gives ALLEN
        // at 1600.5 before WARD at 1250.
        row("where and order by position",
            "select ename, sal from emp where sal > 1000 order by 2 desc",
            "ALLEN|1600.5\nWARD|1250");
        row("order by alias", "select ename as who from emp order by who", "ALLEN\nSMITH\nWARD");
        // Ascending order puts SMITH's NULL comm after 300 and 500.
        row("order by nulls last", "select comm from emp order by comm", "300\n500\n<null>");
        // Dept 10 holds ALLEN and WARD, so its count is 2 and its sum is 1600.5 + 1250 = 2850.5.
        // Dept 20 has one employee and HAVING drops it.
        row("group by having",
            "select deptno, count(*), sum(sal) from emp group by deptno having count(*) > 1 order "
            "by deptno",
            "10|2|2850.5");
        // The (+) marks emp as the optional side, so OPERATIONS, with nobody in dept 40, still
        // appears paired with NULL.
        row("outer join (+)",
            "select d.dname, e.ename from dept d, emp e where d.deptno = e.deptno(+) order by 1, 2",
            "ACCOUNTING|ALLEN\nACCOUNTING|WARD\nOPERATIONS|<null>\nRESEARCH|SMITH");
        // Because sal(+) > 1500 belongs to the outer join rather than filtering afterwards, dept
        // 20 keeps a NULL row even though SMITH earns only 800. Dept 10 matches only ALLEN.
        row("outer join with constant in (+)",
            "select d.deptno, e.ename from dept d, emp e where e.deptno(+) = d.deptno and e.sal(+) "
            "> 1500 order by 1",
            "10|ALLEN\n20|<null>\n40|<null>");
        row("ansi join",
            "select e.ename, d.dname from emp e join dept d on d.deptno = e.deptno where e.empno = "
            "7369",
            "SMITH|RESEARCH");
        // The inline view renames ename to n, and the outer filter reaches sal through the view
        // alias.
        row("inline view", "select x.n from (select ename n, sal from emp) x where x.sal < 1000",
            "SMITH");
        row("scalar subquery", "select (select count(*) from emp) from dual", "3");
        row("in subquery",
            "select dname from dept where deptno in (select deptno from emp) order by 1",
            "ACCOUNTING\nRESEARCH");
        row("not exists",
            "select dname from dept d where not exists (select 1 from emp e where e.deptno = "
            "d.deptno)",
            "OPERATIONS");
        row("with clause",
            "with x as (select empno, sal from emp where sal > 1000) select count(*) from x", "2");
        // The column list (n) renames deptno inside a, and b reads a by that new name. Only 20 and
        // 40 are above 10.
        row("with clause chained and renamed",
            "with a (n) as (select deptno from dept), b as (select n from a where n > 10) "
            "select b.n from b order by 1",
            "20\n40");
        // rownum <= 2 stops the inner query after two rows, whatever emp holds.
        row("rownum limit", "select count(*) from (select ename from emp where rownum <= 2)", "2");
        // Dept 40 is the only department number no employee uses.
        row("union and minus", "select deptno from dept minus select deptno from emp", "40");
        row("union all order", "select 2 from dual union all select 1 from dual order by 1",
            "1\n2");
        row("case",
            "select case when sal > 1000 then 'high' else 'low' end from emp where empno = 7369",
            "low");
        row("between and in list",
            "select ename from emp where sal between 1000 and 1300 or empno in (7369) order by 1",
            "SMITH\nWARD");
        // LIKE compares case-sensitively, so lowercase s matches none of the uppercase names.
        row("like is case sensitive", "select count(*) from emp where ename like 's%'", "0");
        // loc is CHAR(8), so the stored value carries trailing blanks, yet it still equals the
        // shorter unpadded literal.
        row("char column compares padded", "select dname from dept where loc = 'DALLAS'",
            "RESEARCH");
        // The text '7369' is converted to a number to compare with the NUMBER column.
        row("text compared with number", "select ename from emp where empno = '7369'", "SMITH");
        // Quoted uppercase names resolve to the same columns as unquoted ones, since unquoted
        // names fold to uppercase.
        row("quoted and unquoted names", "select \"ENAME\" from emp where \"EMPNO\" = 7521",
            "WARD");
        // SYS's own include the shared plan table
        row("dictionary: own tables", "select table_name from user_tables order by 1",
            "DEPT\nEMP\nPLAN_TABLE$");
        // A NUMBER column reports data length 22, and the primary key column deptno reports
        // nullable N.
        row("dictionary: columns",
            "select column_name, data_type, data_length, nullable from all_tab_columns "
            "where owner = 'SYS' and table_name = 'DEPT' order by column_id",
            "DEPTNO|NUMBER|22|N\nDNAME|VARCHAR2|14|Y\nLOC|CHAR|8|Y");
        // The unnamed REFERENCES clause on emp.deptno carries a generated name, and that name is
        // checked exactly.
        row("dictionary: constraints",
            "select constraint_type, constraint_name from user_constraints where table_name = "
            "'EMP' "
            "and constraint_type in ('P', 'R') order by 1",
            "P|EMP_PK\nR|SYS_C0005003");
        row("dictionary: constraint columns",
            "select c.constraint_type, k.column_name, k.position from user_constraints c, "
            "user_cons_columns k where k.constraint_name = c.constraint_name and c.table_name = "
            "'EMP' "
            "and c.constraint_type in ('P', 'R') order by 1",
            "P|EMPNO|1\nR|DEPTNO|1");
        // Codes 0 and 24 give no name and come back as NULL rather than raising an error.
        row("charset names",
            "select nls_charset_name(1), nls_charset_name(31), nls_charset_name(0), "
            "nls_charset_name(24) from dual",
            "US7ASCII|WE8ISO8859P1|<null>|<null>");
        // The tablespaces come out in ts# order, not name order, so SYSTEM comes first and USERS
        // last.
        row("tablespaces", "select name from v$tablespace order by ts#",
            "SYSTEM\nUNDOTBS1\nSYSAUX\nTEMP\nUSERS");
        // a.datats# = b.ts#(+) keeps a user even without a default tablespace, while the temporary
        // tablespace join is inner. a.type# = 1 leaves SYS and SYSTEM.
        row("users query of the tree",
            "select a.name, b.name, c.name, u.account_status, u.profile from sys.user$ a, "
            "v$tablespace b, "
            "v$tablespace c, dba_users u where a.datats# = b.ts#(+) and a.user# = u.user_id and "
            "a.tempts# = c.ts# and a.type# = 1 order by a.name",
            "SYS|SYSTEM|TEMP|OPEN|DEFAULT\nSYSTEM|SYSTEM|TEMP|OPEN|DEFAULT");
        row("normal connection users query",
            "select 'APP', null, null, null, 'OPEN', null from dual",
            "APP|<null>|<null>|<null>|OPEN|<null>");
        row("roles",
            "select role, password_required from dba_roles where role in ('CONNECT', 'DBA') order "
            "by 1",
            "CONNECT|NO\nDBA|NO");
        // The counts are 4 data files, 1 temp file, 3 log file rows joined to their groups, and 4
        // data files whose tablespace name is found in v$tablespace.
        row("files and logs",
            "select (select count(*) from v$datafile), (select count(*) from v$tempfile), "
            "(select count(*) from v$logfile f, v$log l where f.group# = l.group#), "
            "(select count(*) from dba_data_files d, v$tablespace t where d.tablespace_name = "
            "t.name) from dual",
            "4|1|3|4");
        // These dictionary views exist but hold no rows, so both counts are 0 instead of
        // ORA-00942.
        row("empty kinds",
            "select (select count(*) from all_part_tables), (select count(*) from dba_triggers) "
            "from dual",
            "0|0");
        // The instance name expected here is sql, the same stem as the sql.db file opened in
        // initTestCase.
        row("instance", "select instance_name, version, archiver from v$instance",
            "sql|10.2.0.1.0|STOPPED");
    }

    // Any ORA error fails the row with the engine's own message; otherwise the rendered result
    // must match the expected text exactly.
    void rows() {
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

    // Each row gives the SQL (also used as the row label), its ORA code, and the zero-based byte
    // offset of the offending token, or -1 for an error with no position in the text.
    void errors_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        auto row = [](const char* sql, int code, int offset) {
            QTest::newRow(sql) << QString(sql) << code << offset;
        };
        // Offsets count bytes from the start of the text. For select * from nosuch the table name
        // starts after 14 characters, giving offset 14, and in select e.nosuch from emp e offset 9
        // points past the alias to nosuch.
        row("selec 1 from dual", 900, 0);
        row("select * from nosuch", 942, 14);
        row("select nosuch from dual", 904, 7);
        row("select e.nosuch from emp e", 904, 9);
        // When the text ends too early, the offset equals the text's length: 24 for select 1 from
        // dual where.
        row("select 1 from dual where", 936, 24);
        row("select from dual", 936, 7);
        row("select 1 2 from dual", 923, 9);
        row("select 1 from dual a b", 933, 21);
        // deptno exists in both emp and dept, so the unqualified name is ambiguous at its own
        // position, 7.
        row("select deptno from emp, dept", 918, 7);
        row("select (1 from dual", 907, 10);
        // The unclosed literal is reported at its opening quote, not at the end of the text.
        row("select 'abc from dual", 1756, 7);
        row("select nosuchfn(1) from dual", 904, 7);
        row("create table emp (x number)", 955, 13);
        row("create table t (x number, x number)", 957, 26);
        row("create table t (x nosuchtype)", 902, 18);
        // Constraint, conversion and arithmetic failures come from running the statement rather
        // than from a token, so their offset is -1. 7369 already exists, dept 99 has no parent
        // row, and 'A name much too long' exceeds dname's 14 characters.
        row("insert into emp (empno, ename) values (7369, 'DUP')", 1, -1);
        row("insert into emp (empno) values (1)", 1400, -1);
        row("insert into emp (empno, ename, deptno) values (1, 'X', 99)", 2291, -1);
        row("insert into emp (empno, ename) values (1)", 947, 39);
        row("insert into emp (nosuch) values (1)", 904, 17);
        row("insert into dept (deptno, dname) values (1, 'A name much too long')", 12899, -1);
        row("update emp set ename = null where empno = 7369", 1407, -1);
        // Dept 10 still has ALLEN and WARD pointing at it, so deleting it violates their foreign
        // key.
        row("delete from dept where deptno = 10", 2292, -1);
        row("select 1/0 from dual", 1476, -1);
        row("select to_number('abc') from dual", 1722, -1);
        row("select to_date('31-02-2020', 'DD-MM-YYYY') from dual", 1847, -1);
        row("drop table nosuch", 942, 11);
        row("select * from v$nosuch", 942, 14);
    }

    // Besides code and offset, the message must begin with ORA-.
    void errors() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        Failure f = failure(*sys_, sql.toStdString());
        QCOMPARE(f.code, code);
        QCOMPARE(f.offset, offset);
        QVERIFY(f.text.rfind("ORA-", 0) == 0);
        // The rollback ends any transaction the row opened, so each data row, and the slots that
        // follow, start from the committed fixture.
        sys_->rollback();
    }

    // Each statement is only required to fail in the engine's own terms: a success, code 0, is
    // skipped. The message text must not mention the storage library by either spelling checked
    // here.
    void noStorageMessagesLeak() {
        // whatever text comes in, the error text is an ORA- message of the engine
        for (const char* sql :
             {"select 'x' from dual where 1 = (select 1 from dual union all select 2 from dual)",
              "select * from (select 1 a, 2 a from dual)", "select substr() from dual",
              "select sum(*) from emp", "insert into emp select * from dept"}) {
            Failure f = failure(*sys_, sql);
            if (f.code == 0) continue;
            QVERIFY2(f.text.rfind("ORA-", 0) == 0, sql);
            QVERIFY2(f.text.find("sqlite") == std::string::npos &&
                         f.text.find("SQLite") == std::string::npos,
                     sql);
        }
    }

    // The placeholders :d and :D fold to one name D, so three placeholders yield two names.
    // Binding "d" or ":MIN" shows that lookup ignores case and an optional leading colon. With D =
    // 10 and MIN = 1500, only ALLEN satisfies the AND branch, and no empno equals 10.
    void bindsAndKinds() {
        auto st =
            sys_->prepare("select ename from emp where deptno = :d and sal > :min or empno = :D");
        QCOMPARE(st->kind(), StatementKind::Select);
        QCOMPARE(st->parameterNames(), (std::vector<std::string>{"D", "MIN"}));
        st->bind("d", Value(10));
        st->bind(":MIN", Value(1500));
        st->execute();
        QVERIFY(st->fetch());
        QCOMPARE(render(st->value(0)), std::string("ALLEN"));
        QVERIFY(!st->fetch());
        QCOMPARE(st->columns().at(0).name, std::string("ENAME"));
        QCOMPARE(st->columns().at(0).type, ColumnType::Varchar2);
        // The reported size is the declared 10 of VARCHAR2(10), not the length of the fetched
        // value.
        QCOMPARE(st->columns().at(0).size, 10);

        // Executing with an unbound placeholder fails with 1008; binding a name the statement
        // lacks fails with 1036 at bind time.
        auto missing = sys_->prepare("select :a from dual");
        try {
            missing->execute();
            QFAIL("unbound variable accepted");
        } catch (const OraError& e) {
            QCOMPARE(e.code(), 1008);
        }
        try {
            missing->bind("nosuch", Value(1));
            QFAIL("unknown bind accepted");
        } catch (const OraError& e) {
            QCOMPARE(e.code(), 1036);
        }
        // the charset drop-down runs one statement 101 times with a new value
        auto cs = sys_->prepare("select nls_charset_name(:aa) from dual");
        int names = 0;
        // One prepared statement is rebound and re-executed for codes 0 through 100, which is 101
        // runs. Each run must yield exactly one row. More than 50 but not all of them must name a
        // charset, since codes such as 0 and 24 give NULL.
        for (int i = 0; i <= 100; ++i) {
            cs->bind("aa", Value(i));
            cs->execute();
            QVERIFY(cs->fetch());
            if (!cs->value(0).isNull()) ++names;
            QVERIFY(!cs->fetch());
        }
        QVERIFY(names > 50 && names < 100);

        // a DateTime bind round-trips, an empty string binds as NULL
        DateTime when{1999, 12, 31, 23, 59, 58, 0};
        // Positional binds fill :1 and :2 in order. The empty string arrives as NULL, so nvl
        // returns 'null', and the DateTime comes back with its seconds intact.
        QCOMPARE(query(*sys_, "select :1, nvl(:2, 'null') from dual", {Value(when), Value("")}),
                 std::string("1999-12-31 23:59:58|null"));
        // bind(1, ...) addresses the only placeholder by position. Adding 1 to 1999-12-31 23:59:58
        // moves one day forward, into 2000-01-01, and keeps the time.
        QCOMPARE(std::get<DateTime>([&] {
                     auto q = sys_->prepare("select :x + 1 from dual");
                     q->bind(1, Value(when));
                     q->execute();
                     q->fetch();
                     return q->value(0);
                 }()
                                        .v),
                 (DateTime{2000, 1, 1, 23, 59, 58, 0}));
    }

    // Both dept 10 employees are updated, which gives 2, and one delete removes WARD, leaving 2 of
    // the 3 rows.
    void dmlCountsAndRowid() {
        QCOMPARE(exec(*sys_, "update emp set comm = nvl(comm, 0) + 1 where deptno = 10"),
                 std::int64_t(2));
        QCOMPARE(exec(*sys_, "delete from emp where empno = 7521"), std::int64_t(1));
        QCOMPARE(query(*sys_, "select count(*) from emp"), std::string("2"));
        sys_->rollback();
        // After the rollback the comms are NULL, 300 and 500 again, so the sum is 800, not the 802
        // the update had made.
        QCOMPARE(query(*sys_, "select count(*), sum(comm) from emp"), std::string("3|800"));
        // a row can be found again by its ROWID
        std::string rid = query(*sys_, "select rowid from emp where empno = 7499");
        // The ROWID renders as 18 characters, and binding that text back as a value selects the
        // same row.
        QCOMPARE(rid.size(), size_t(18));
        QCOMPARE(query(*sys_, "select ename from emp where rowid = :r", {Value(rid)}),
                 std::string("ALLEN"));
        // Copies each of the 3 depts as deptno + 1 with a suffixed name: 11, 21 and 41.
        QCOMPARE(exec(*sys_,
                      "insert into dept (deptno, dname) select deptno + 1, dname || '2' from dept"),
                 std::int64_t(3));
        QCOMPARE(query(*sys_, "select count(*) from dept where dname like '%2'"), std::string("3"));
        // a failing statement undoes only itself
        QCOMPARE(failure(*sys_, "insert into dept (deptno) select deptno + 50 from dept").code, 0);
        // All 12 rows would get deptno 99, so the second one breaks the primary key. The whole
        // statement is undone while the earlier inserts of the transaction stay, leaving 12.
        QCOMPARE(failure(*sys_, "insert into dept (deptno) select 99 from dept").code, 1);
        QCOMPARE(query(*sys_, "select count(*) from dept"), std::string("12"));
        // The rollback then removes all nine inserted rows, back to the committed 3.
        sys_->rollback();
        QCOMPARE(query(*sys_, "select count(*) from dept"), std::string("3"));
    }

    void createAsSelectAndSessionSettings() {
        // sal * 2 has no alias, so the new table would have an unnamed column and the statement
        // fails with 998.
        QCOMPARE(failure(*sys_, "create table c1 as select ename, sal * 2 from emp").code, 998);
        exec(*sys_,
             "create table c1 as select ename, sal * 2 twice, hiredate from emp where deptno = 10");
        // ALLEN's 1600.5 * 2 is 3201 and WARD's 1250 * 2 is 2500. ename keeps its NOT NULL in the
        // copied table while the computed column stays nullable.
        QCOMPARE(query(*sys_, "select ename, twice from c1 order by 1"),
                 std::string("ALLEN|3201\nWARD|2500"));
        QCOMPARE(query(*sys_,
                       "select data_type, nullable from user_tab_columns where table_name = 'C1' "
                       "order by column_id"),
                 std::string("VARCHAR2|N\nNUMBER|Y\nDATE|Y"));
        exec(*sys_, "drop table c1");
        // the session's date format drives implicit conversions both ways
        exec(*sys_, "alter session set nls_date_format = 'YYYY/MM/DD HH24:MI'");
        QCOMPARE(query(*sys_, "select to_char(hiredate) from emp where empno = 7499"),
                 std::string("1981/02/20 13:45"));
        QCOMPARE(query(*sys_, "select ename from emp where hiredate = '1981/02/20 13:45'"),
                 std::string("ALLEN"));
        exec(*sys_, "alter session set nls_date_format = 'DD-MON-RR'");
        QCOMPARE(query(*sys_, "select to_char(hiredate) from emp where empno = 7499"),
                 std::string("20-FEB-81"));
        // A format with no valid elements is refused with 1821, and the previous setting remains.
        QCOMPARE(failure(*sys_, "alter session set nls_date_format = 'XYZ'").code, 1821);
        QCOMPARE(query(*sys_,
                       "select rownum, ename from emp where empno in (7369, 7499) order by empno"),
                 std::string("1|SMITH\n2|ALLEN"));
    }

    void indexesAndViews() {
        // Creating a second index on the same column list with the same order is refused with
        // 1408, even under a new name.
        exec(*sys_, "create index emp_dept_ix on emp (deptno, ename desc)");
        QCOMPARE(failure(*sys_, "create index emp_dept_ix2 on emp (deptno, ename desc)").code,
                 1408);
        QCOMPARE(failure(*sys_, "create index emp_dept_ix on emp (sal)").code, 955);
        // A unique index cannot be built over deptno because ALLEN and WARD share dept 10. ename
        // is unique across the three rows, so the next unique index succeeds.
        QCOMPARE(failure(*sys_, "create unique index emp_dept_uk on emp (deptno)").code, 1452);
        exec(*sys_, "create unique index emp_name_uk on emp (ename)");
        Failure dup = failure(*sys_, "insert into emp (empno, ename) values (1, 'SMITH')");
        QCOMPARE(dup.code, 1);
        // The duplicate message names the owner and the unique index that was violated.
        QCOMPARE(dup.text, std::string("ORA-00001: unique constraint (SYS.EMP_NAME_UK) violated"));
        // EMP_PK appears as a unique index because the primary key is enforced through it.
        QCOMPARE(query(*sys_, "select index_name, uniqueness from user_indexes where table_name = "
                              "'EMP' order by 1"),
                 std::string("EMP_DEPT_IX|NONUNIQUE\nEMP_NAME_UK|UNIQUE\nEMP_PK|UNIQUE"));
        QCOMPARE(query(*sys_,
                       "select column_name, descend from user_ind_columns where index_name = "
                       "'EMP_DEPT_IX' order by column_position"),
                 std::string("DEPTNO|ASC\nENAME|DESC"));
        // The primary key's index cannot be dropped while the key uses it. Dropping an index that
        // no longer exists gives 1418.
        QCOMPARE(failure(*sys_, "drop index emp_pk").code, 2429);
        exec(*sys_, "drop index emp_name_uk");
        QCOMPARE(failure(*sys_, "drop index emp_name_uk").code, 1418);

        // The column list renames the view's outputs to who and dept. Only ALLEN and WARD earn
        // above 1000 and belong to a dept present in dept.
        exec(*sys_, "create view v_rich (who, dept) as select e.ename, d.dname from emp e, dept d "
                    "where e.deptno = d.deptno and e.sal > 1000");
        QCOMPARE(query(*sys_, "select who, dept from v_rich order by who"),
                 std::string("ALLEN|ACCOUNTING\nWARD|ACCOUNTING"));
        QCOMPARE(query(*sys_, "select count(*) from v_rich r, dept d where r.dept = d.dname"),
                 std::string("2"));
        QCOMPARE(failure(*sys_, "create view v_rich as select 1 x from dual").code, 955);
        exec(*sys_, "create or replace view v_rich as select ename from emp where sal > 1500");
        QCOMPARE(query(*sys_, "select * from v_rich"), std::string("ALLEN"));
        // The view text is stored as written in the replacing statement.
        QCOMPARE(query(*sys_, "select text from user_views where view_name = 'V_RICH'"),
                 std::string("select ename from emp where sal > 1500"));
        QCOMPARE(failure(*sys_, "create view v2 as select ename, sal + 1 from emp").code, 998);
        // One name in the column list for two select items is refused with 1730.
        QCOMPARE(failure(*sys_, "create view v2 (a) as select ename, sal from emp").code, 1730);
        QCOMPARE(failure(*sys_, "create view v2 as select * from nosuch").code, 942);
        // FORCE creates the view despite the missing table, and it is recorded as INVALID. Using
        // it then fails with 4063, positioned at the view name, offset 14.
        exec(*sys_, "create force view v2 as select * from nosuch");
        QCOMPARE(query(*sys_, "select status from user_objects where object_name = 'V2'"),
                 std::string("INVALID"));
        Failure broken = failure(*sys_, "select * from v2");
        QCOMPARE(broken.code, 4063);
        QCOMPARE(broken.offset, 14);
        QCOMPARE(failure(*sys_, "delete from v2").code, 4063);
        // a view that ends up reading itself is refused, not followed forever
        exec(*sys_, "create or replace view v2 as select * from v_rich");
        exec(*sys_, "create or replace view v_rich as select * from v2");
        QCOMPARE(failure(*sys_, "select * from v_rich").code, 1731);
        QCOMPARE(failure(*sys_, "delete from v_rich").code, 1731);
        exec(*sys_, "drop view v2");
        exec(*sys_, "drop view v_rich");
        QCOMPARE(failure(*sys_, "select * from v_rich").code, 942);
        // Drops the remaining index so later slots work on emp with only its primary key index.
        exec(*sys_, "drop index emp_dept_ix");
    }

    void sequences() {
        exec(*sys_, "create sequence s1 start with 11 increment by 5 maxvalue 21");
        // currval is undefined until this session has called nextval.
        QCOMPARE(failure(*sys_, "select s1.currval from dual").code, 8002);
        QCOMPARE(query(*sys_, "select s1.nextval from dual"), std::string("11"));
        // nextval and currval in one row share a value: the second number, 11 + 5 = 16.
        QCOMPARE(query(*sys_, "select s1.nextval, s1.currval from dual"), std::string("16|16"));
        // a query taking numbers leaves no transaction open behind it
        auto other = openDb(dir_.filePath("sql.db"), "sys", "Change_me1", ConnectMode::SysDba);
        QCOMPARE(exec(*other, "update dept set dname = dname where deptno = 10"), std::int64_t(1));
        other->rollback();
        // The third number is 21, exactly maxvalue. The rollback below does not return it.
        exec(*sys_, "insert into dept (deptno, dname) values (s1.nextval, 'SEQ')");
        QCOMPARE(query(*sys_, "select dname from dept where deptno = 21"), std::string("SEQ"));
        sys_->rollback();
        // The next number would be 26, above maxvalue 21 with no cycling, so nextval fails with
        // 8004. last_number still reads 26.
        Failure f = failure(*sys_, "select s1.nextval from dual");
        QCOMPARE(f.code, 8004);
        QCOMPARE(
            query(*sys_, "select sequence_name, increment_by, last_number from user_sequences"),
            std::string("S1|5|26"));
        QCOMPARE(failure(*sys_, "select nosuch.nextval from dual").code, 2289);

        // ALTER SEQUENCE changes what it names; the next number stays
        exec(*sys_, "alter sequence s1 increment by 10 maxvalue 100 cycle nocache");
        QCOMPARE(query(*sys_, "select increment_by, max_value, cycle_flag, cache_size, last_number "
                              "from user_sequences where sequence_name = 'S1'"),
                 std::string("10|100|Y|0|26"));
        QCOMPARE(query(*sys_, "select s1.nextval from dual"), std::string("26"));
        QCOMPARE(query(*sys_, "select s1.nextval from dual"), std::string("36"));
        // Refusals checked against the state after 36. START WITH cannot be altered, and an alter
        // with no option stops at the end of the text. MINVALUE 50 lies above the current value,
        // MAXVALUE 30 below it, and MINVALUE 200 above MAXVALUE 100. A cache of 1 and an increment
        // of 0 are refused. Offset 15 points at the sequence name, 31 at the zero, 18 at START,
        // and 17 at the end of the text.
        const struct {
            const char* sql;
            int code;
            int offset;
        } refused[] = {
            {"alter sequence s1 start with 5", 2283, 18},
            {"alter sequence s1", 2286, 17},
            {"alter sequence s1 minvalue 50", 4007, 15},
            {"alter sequence s1 maxvalue 30", 4009, 15},
            {"alter sequence s1 minvalue 200", 4004, 15},
            {"alter sequence s1 cache 1", 4010, 15},
            {"alter sequence s1 increment by 0", 4002, 31},
            {"alter sequence nosuch cache 5", 2289, 15},
        };
        for (const auto& r : refused) {
            Failure f = failure(*sys_, r.sql);
            QVERIFY2(f.code == r.code && f.offset == r.offset,
                     qPrintable(QString("%1: %2 at %3").arg(r.sql).arg(f.code).arg(f.offset)));
        }
        // NOMAXVALUE reports one below the largest signed 64-bit integer, and NOCYCLE clears the
        // flag.
        exec(*sys_, "alter sequence s1 nomaxvalue nocycle");
        QCOMPARE(query(*sys_, "select max_value, cycle_flag from user_sequences "
                              "where sequence_name = 'S1'"),
                 std::string("9223372036854775806|N"));

        // A start value below minvalue is refused with 4006.
        QCOMPARE(failure(*sys_, "create sequence s2 start with 5 minvalue 10").code, 4006);
        // Counting down from 2 with a floor of 1 and CYCLE gives 2 then 1, then wraps back to
        // maxvalue 2 instead of failing.
        exec(*sys_,
             "create sequence s2 increment by -1 start with 2 minvalue 1 maxvalue 2 cycle nocache");
        QCOMPARE(query(*sys_, "select s2.nextval from dual"), std::string("2"));
        QCOMPARE(query(*sys_, "select s2.nextval from dual"), std::string("1"));
        QCOMPARE(query(*sys_, "select s2.nextval from dual"), std::string("2"));
        exec(*sys_, "drop sequence s1");
        exec(*sys_, "drop sequence s2");
        QCOMPARE(failure(*sys_, "drop sequence s1").code, 2289);
    }

    void dropTableCascadeConstraints() {
        exec(*sys_, "create table parent (id number primary key)");
        exec(*sys_, "create table child (id number primary key, pid number constraint child_fk "
                    "references parent(id), note varchar2(10) constraint child_note_uk unique)");
        exec(*sys_, "insert into parent values (1)");
        exec(*sys_, "insert into child values (1, 1, 'a')");
        // child_fk still references parent, so a plain drop fails with 2449.
        QCOMPARE(failure(*sys_, "drop table parent").code, 2449);
        // CASCADE CONSTRAINTS drops the referencing foreign key along with parent. Only child's
        // primary key and unique constraint remain.
        exec(*sys_, "drop table parent cascade constraints");
        QCOMPARE(query(*sys_, "select constraint_type from user_constraints where table_name = "
                              "'CHILD' order by 1"),
                 std::string("P\nU"));
        // the child keeps its rows and its other keys, and no longer checks the parent
        exec(*sys_, "insert into child values (2, 99, 'b')");
        QCOMPARE(failure(*sys_, "insert into child values (3, 1, 'b')").code, 1);
        QCOMPARE(query(*sys_, "select count(*) from child"), std::string("2"));
        exec(*sys_, "drop table child");
    }

    void comments() {
        exec(*sys_, "comment on table emp is 'People'");
        // The column is named with its owner prefix. The comment text keeps its comma and case as
        // given.
        exec(*sys_, "comment on column sys.emp.ename is 'Name, as printed'");
        QCOMPARE(query(*sys_, "select comments from user_tab_comments where table_name = 'EMP'"),
                 std::string("People"));
        QCOMPARE(query(*sys_,
                       "select column_name, comments from user_col_comments where table_name = "
                       "'EMP' and comments is not null"),
                 std::string("ENAME|Name, as printed"));
        // Setting a comment to the empty string stores NULL.
        exec(*sys_, "comment on table emp is ''");
        QCOMPARE(query(*sys_, "select comments from user_tab_comments where table_name = 'EMP'"),
                 std::string("<null>"));
        QCOMPARE(failure(*sys_, "comment on column emp.nosuch is 'x'").code, 904);
        QCOMPARE(failure(*sys_, "comment on table nosuch is 'x'").code, 942);
    }

    void defaultsAndTypes() {
        // The types cover fixed and variable text, scaled numbers, timestamps and large objects.
        // The tablespace clause is accepted.
        exec(*sys_,
             "create table typed (id integer, d date default sysdate, s varchar2(5) default 'x', "
             "c char(3), t timestamp, n number(10,2), cl clob, bl blob) tablespace users");
        // Columns left out of the insert take their defaults. d becomes the current date, s
        // becomes 'x', and t, with no default, stays NULL.
        exec(*sys_, "insert into typed (id, c, n, cl) values (1, 'a', 12.5, 'long text')");
        auto st = sys_->prepare("select id, d, s, c, n, cl, t from typed");
        st->execute();
        QVERIFY(st->fetch());
        QCOMPARE(st->columns().at(1).type, ColumnType::Date);
        QCOMPARE(st->columns().at(3).type, ColumnType::Char);
        // n's precision and scale come from its NUMBER(10,2) declaration.
        QCOMPARE(st->columns().at(4).precision, 10);
        QCOMPARE(st->columns().at(4).scale, 2);
        QCOMPARE(st->columns().at(5).type, ColumnType::Clob);
        QCOMPARE(st->columns().at(6).type, ColumnType::Timestamp);
        QVERIFY(std::holds_alternative<DateTime>(st->value(1).v));
        QCOMPARE(render(st->value(2)), std::string("x"));
        // CHAR(3) pads 'a' with two blanks on output.
        QCOMPARE(render(st->value(3)), std::string("a  "));
        QCOMPARE(render(st->value(4)), std::string("12.5"));
        QCOMPARE(render(st->value(5)), std::string("long text"));
        // NUMBER(p,s) rounds to its scale and refuses too many digits
        exec(*sys_, "update typed set n = 2.345");
        QCOMPARE(query(*sys_, "select n from typed"), std::string("2.35"));
        QCOMPARE(failure(*sys_, "update typed set n = 123456789").code, 1438);
        QCOMPARE(failure(*sys_, "insert into dept (deptno) values (100)").code, 1438);
        // The row fetched before the update and drop above is still readable: its timestamp column
        // is NULL.
        QVERIFY(st->value(6).isNull());
        exec(*sys_, "drop table typed");
        QCOMPARE(failure(*sys_, "select * from typed").code, 942);
    }

    // Oracle's limits on names and literals, and text that is no UTF-8
    void lexicalLimits_data() {
        // The SQL is a byte array so that rows can carry bytes that are not valid UTF-8. expected
        // is read only for rows whose code is 0.
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected"); // rows when code is 0
        const QByteArray n30(30, 'a'), n31(31, 'a');
        // 30 bytes is the longest name accepted. At 31, 972 points at the start of the name:
        // offset 9 for the alias, 14 for the table, and 7 at the colon of the bind.
        QTest::newRow("30-byte name") << ("select 1 " + n30 + " from dual") << 0 << -1 << "1";
        QTest::newRow("31-byte name") << ("select 1 " + n31 + " from dual") << 972 << 9 << "";
        QTest::newRow("31-byte quoted name")
            << ("select 1 \"" + n31 + "\" from dual") << 972 << 9 << "";
        QTest::newRow("31-byte table name") << ("select * from " + n31) << 972 << 14 << "";
        QTest::newRow("31-byte bind name") << ("select :" + n31 + " from dual") << 972 << 7 << "";
        // A literal of 4000 bytes is accepted and has length 4000. One byte more gives 1704 at the
        // opening quote, offset 14.
        QTest::newRow("4000-byte literal")
            << ("select length('" + QByteArray(4000, 'x') + "') from dual") << 0 << -1 << "4000";
        QTest::newRow("4001-byte literal")
            << ("select length('" + QByteArray(4001, 'x') + "') from dual") << 1704 << 14 << "";
        QTest::newRow("two-byte characters")
            << QByteArray("select '\xc3\xa9t\xc3\xa9' from dual") << 0 << -1 << "\xc3\xa9t\xc3\xa9";
        // Each malformed byte sequence gives 911 at the first byte that cannot start or continue a
        // valid character. The check also covers a comment, where the cut sequence starts at
        // offset 22, and names.
        QTest::newRow("stray continuation byte")
            << QByteArray("select 'a\x80' from dual") << 911 << 9 << "";
        QTest::newRow("latin-1 byte")
            << QByteArray("select 'caf\xe9' from dual") << 911 << 11 << "";
        QTest::newRow("overlong slash")
            << QByteArray("select '\xc0\xaf' from dual") << 911 << 8 << "";
        QTest::newRow("surrogate")
            << QByteArray("select '\xed\xa0\x80' from dual") << 911 << 8 << "";
        QTest::newRow("cut sequence at the end")
            << QByteArray("select 1 from dual -- \xe2\x82") << 911 << 22 << "";
        QTest::newRow("bad byte in a name")
            << QByteArray("select 1 a\xff from dual") << 911 << 10 << "";
    }
    // A row expecting an error only checks its code and offset. A row expecting success runs the
    // query a second time to compare the rendered rows.
    void lexicalLimits() {
        QFETCH(QByteArray, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        const std::string text = sql.toStdString();
        const Failure f = failure(*sys_, text);
        QCOMPARE(f.code, code);
        if (code) {
            QCOMPARE(f.offset, offset);
            return;
        }
        QCOMPARE(QString::fromStdString(query(*sys_, text)), expected);
    }

    // Forms the parser took wrongly: a bare * in parentheses, HAVING without GROUP BY
    void starsAndHaving_data() {
        // These forms must not end in code 600 (tested first, so that a failure prints the
        // message). A bare or qualified star in parentheses gives 936 at the star.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parenthesised star") << "select (*) from emp" << 936 << 8 << "";
        QTest::newRow("parenthesised star, no spaces, HAVING")
            << "select(*)from emp having count(*)" << 936 << 7 << "";
        QTest::newRow("qualified star in parentheses")
            << "select (e.*) from emp e" << 936 << 8 << "";
        // With no GROUP BY the whole table forms one group. Its count of 3 fails > 10, giving no
        // rows and an empty string, and passes > 1, giving 3.
        QTest::newRow("HAVING without GROUP BY, false")
            << "select count(*) from emp having count(*) > 10" << 0 << -1 << "";
        QTest::newRow("COUNT(*) still reads")
            << "select count(*) from emp having count(*) > 1" << 0 << -1 << "3";
    }
    void starsAndHaving() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        const std::string text = sql.toStdString();
        const Failure f = failure(*sys_, text);
        QVERIFY2(f.code != 600, f.text.c_str());
        QCOMPARE(f.code, code);
        if (code) {
            QCOMPARE(f.offset, offset);
            return;
        }
        QCOMPARE(QString::fromStdString(query(*sys_, text)), expected);
    }

    // HAVING needs no GROUP BY (the whole result is then one group)
    void havingWithoutGroupByParses() {
        // Parses without running anything. The statement must be a query whose select keeps its
        // HAVING expression while its GROUP BY list stays empty.
        const ast::Statement st = parseStatement("select 1 from dual having count(*) > 0");
        QVERIFY(st.is<ast::Query>());
        const ast::Select& s = *st.as<ast::Query>().select;
        QVERIFY(s.having != nullptr);
        QVERIFY(s.groupBy.empty());
    }

    // Operator chains of any length parse in loops and their trees free without recursion;
    // real nesting is bounded with an error long before a 512 KB worker stack runs out. The
    // parses run in a child process, so a stack overflow fails this test instead of the suite.
    void deepAndLongInputs() {
        struct Case {
            const char* name;
            std::string sql;
            int code; // 0: parses
        };
        // chain gives head, then terms - 1 copies of link, then tail, so terms counts the head's
        // own term too: 18,000 in the first case means 18,000 ones added together. reserve avoids
        // repeated reallocation for the 350,000-term cases.
        auto chain = [](const std::string& head, const std::string& link, int terms,
                        const std::string& tail) {
            std::string s = head;
            s.reserve(head.size() + link.size() * size_t(terms) + tail.size());
            for (int i = 1; i < terms; ++i)
                s += link;
            return s + tail;
        };
        // nest wraps inner in depth copies of open and close, so depth equals the nesting level
        // the parser must handle.
        auto nest = [](const std::string& open, const std::string& inner, const std::string& close,
                       int depth) {
            std::string s;
            for (int i = 0; i < depth; ++i)
                s += open;
            s += inner;
            for (int i = 0; i < depth; ++i)
                s += close;
            return s;
        };
        // Long flat chains of up to 350,000 terms must parse (code 0). 40 levels of parentheses
        // are fine, but 5,000 levels, or 3,000 levels of subqueries, CASE, calls or IN lists, must
        // stop with 3001 rather than exhaust the stack.
        const std::vector<Case> cases = {
            {"18,000 additions", chain("select 1", "+1", 18000, " from dual"), 0},
            {"20,000 concatenations", chain("select 'a'", "||'a'", 20000, " from dual"), 0},
            {"350,000 concatenations", chain("select 'a'", "||'a'", 350000, " from dual"), 0},
            {"20,000 ORs", chain("select 1 from dual where 1=1", " or 1=1", 20000, ""), 0},
            {"350,000 ANDs", chain("select 1 from dual where 1=1", " and 1=1", 350000, ""), 0},
            {"350,000 products", chain("select 2", "*2", 350000, " from dual"), 0},
            {"20,000-block UNION chain",
             chain("select 1 from dual", " union select 1 from dual", 20000, ""), 0},
            {"40 parentheses", "select " + nest("(", "1", ")", 40) + " from dual", 0},
            {"5,000 parentheses", "select " + nest("(", "1", ")", 5000) + " from dual", 3001},
            {"5,000 signs", "select " + nest("- ", "1", "", 5000) + " from dual", 3001},
            {"5,000 NOTs", "select 1 from dual where " + nest("not ", "1=1", "", 5000), 3001},
            {"3,000 nested subqueries", nest("select (", "select 1 from dual", ") from dual", 3000),
             3001},
            {"3,000 nested CASEs",
             "select " + nest("case when 1=1 then ", "1", " end", 3000) + " from dual", 3001},
            {"3,000 nested calls", "select " + nest("abs(", "1", ")", 3000) + " from dual", 3001},
            {"3,000 nested IN lists", "select 1 from dual where " + nest("1 in (", "1", ")", 3000),
             3001},
        };
        // The parses run in a forked child, so a crash shows up as a signal in the parent instead
        // of taking down the test process.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // the parses run on a thread with the stack of a pool worker
            int failed = 0;
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            // Each parse gets a fresh thread with a 512 KB stack, so the depth limits are tested
            // against that size rather than the main thread's stack.
            pthread_attr_setstacksize(&attr, 512 * 1024);
            // The loop stops at the first mismatch. failed holds the case's index plus one, so 0
            // stays free to mean success.
            for (size_t i = 0; i < cases.size() && !failed; ++i) {
                struct Job {
                    const Case* c;
                    int code;
                } job{&cases[i], -1};
                pthread_t t;
                auto run = [](void* p) -> void* {
                    auto* j = static_cast<Job*>(p);
                    try {
                        parseStatement(j->c->sql);
                        j->code = 0;
                    } catch (const OraError& e) {
                        j->code = e.code();
                    }
                    return nullptr;
                };
                // 100 is above the number of cases, which the parent reads as "thread not
                // started". _exit leaves the child without running the copied process's exit
                // handlers or flushing its buffers.
                if (pthread_create(&t, &attr, run, &job) != 0) _exit(100);
                pthread_join(t, nullptr);
                if (job.code != cases[i].code) failed = int(i) + 1;
            }
            _exit(failed);
        }
        int status = 0;
        // A signal means the parser crashed, for example on stack overflow. Otherwise the exit
        // status is 0 or the failing case's number.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(!WIFSIGNALED(status),
                 qPrintable(QString("the parser crashed (signal %1)").arg(WTERMSIG(status))));
        QVERIFY(WIFEXITED(status));
        const int failed = WEXITSTATUS(status);
        // An exit status within the case count names the failing case; anything larger comes from
        // the pthread_create failure path.
        QVERIFY2(failed == 0, failed > 0 && size_t(failed) <= cases.size()
                                  ? cases[size_t(failed) - 1].name
                                  : "thread not started");
    }
};

// Builds a main function without a GUI application object that runs this class's slots in
// declaration order.
QTEST_GUILESS_MAIN(TstEngineSql)
#include "tst_engine_sql.moc"
