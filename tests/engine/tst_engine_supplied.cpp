// The supplied packages scripts and analysts call: DBMS_LOB, UTL_RAW, DBMS_RANDOM,
// DBMS_UTILITY, DBMS_STATS and DBMS_METADATA, from SQL and from PL/SQL.
#include "common/enginetest.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

// One scripted statement and what it must give; check compares rows as text, but for an error it
// compares only the numeric code, never the message.
struct Case {
    // Statement text, run on whichever session is passed to check.
    const char* sql;
    const char* result; // rows, or "ORA-nnnnn" for the error
};

// DBMS_OUTPUT's lines joined with '|', or the error's code and text.
std::string block(Session& s, const std::string& text) {
    // Declared outside the try so the executed statement is still alive when its DBMS_OUTPUT lines
    // are taken after a successful run.
    std::unique_ptr<Statement> st;
    std::string out;
    try {
        st = s.prepare(text);
        st->execute();
    } catch (const OraError& e) {
        // Pads the code to five digits. Code 1403 has 4 digits, so 5 - 4 = 1 zero gives
        // "ORA-01403: " followed by the text. The min makes a code of six or more digits get no
        // zeros instead of a negative count.
        return "ORA-" + std::string(5 - std::min<size_t>(5, std::to_string(e.code()).size()), '0') +
               std::to_string(e.code()) + ": " + e.text();
    }
    // A block that prints nothing gives the empty string, which the slots compare with QString()
    // to mean it ran without error and without output.
    for (const auto& line : st->takeOutput())
        out += (out.empty() ? "" : "|") + line;
    return out;
}

} // namespace

// Qt runs the private slots in declaration order against one database, so the schema and rows of
// initTestCase, and objects a slot drops or keeps, shape what later slots expect.
class TstEngineSupplied : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Gives the dev session and the SYS session, used below as *db_.dev and *db_.sys.
    DevDatabase db_;

    // QVERIFY2 and QCOMPARE return from check when they fail, so the first mismatching case ends
    // the run and the cases after it in the array go unchecked.
    void check(Session& s, const Case* begin, const Case* end) {
        for (const Case* c = begin; c != end; ++c) {
            const std::string expected = c->result;
            // rfind with start position 0 matches only at the beginning, so this is a prefix test
            // that picks the error form of a case.
            if (expected.rfind("ORA-", 0) == 0) {
                const Failure f = failure(s, c->sql);
                // substr(4, 5) takes the five digits after "ORA-". For "ORA-06502" stoi("06502")
                // gives 6502, which is compared with the failure's numeric code. The text appears
                // only in the failure message.
                QVERIFY2(f.code == std::stoi(expected.substr(4, 5)),
                         qPrintable(QString("%1: got %2 %3")
                                        .arg(c->sql)
                                        .arg(f.code)
                                        .arg(QString::fromStdString(f.text))));
                continue;
            }
            // Expected rows use '|' between columns, '\n' between rows and "<null>" for NULL, as
            // the strings in the case tables are written.
            QCOMPARE(QString::fromStdString(rowsOrError(s, c->sql)),
                     QString::fromStdString(expected));
        }
    }

private slots:
    // Runs once before the other slots. getDdl expects the exact DDL of these objects, and stats
    // expects these row counts (DEPT 2, EMP 3), so any change here changes those expected texts.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The privileges given to the dev user. Each create statement below needs one of them.
        db_ = openDevDatabase(dir_.filePath("supplied.db"),
                              "create session, unlimited tablespace, create table, create "
                              "sequence, create view, create procedure, create trigger, "
                              "create synonym");
        Session& dev = *db_.dev;
        // DEPT_PK, EMP_DEPT_FK and SAL_CK are named while EMP's primary key is not, which is why
        // getDdl shows CONSTRAINT clauses for only those three.
        for (const char* sql : {
                 "create table dept (deptno number(2) constraint dept_pk primary key, "
                 "dname varchar2(14) not null, loc varchar2(13) default 'HQ')",
                 "create table emp (empno number(4) primary key, ename varchar2(10), "
                 "deptno number(2) constraint emp_dept_fk references dept, "
                 "sal number(7,2) constraint sal_ck check (sal > 0), hired date)",
                 "create index emp_name_ix on emp (ename, hired desc)",
                 "create sequence emp_seq start with 10 increment by 5 nocache",
                 "create view dept_v as select deptno, dname from dept",
                 "create synonym staff for emp",
                 "create procedure raise_sal(p number) is\nbegin\n  update emp set sal = sal "
                 "+ p;\nend;",
                 "insert into dept values (10, 'ACCOUNTING', 'NEW YORK')",
                 "insert into dept values (20, 'RESEARCH', null)",
                 "insert into emp values (1, 'KING', 10, 5000, null)",
                 "insert into emp values (2, 'SMITH', 20, 800, null)",
                 "insert into emp values (3, 'JONES', 20, 2975, null)",
             })
            exec(dev, sql);
        // Commits the rows so they are not left pending in dev's transaction when later slots
        // gather statistics on them or read them from other sessions.
        dev.commit();
    }

    // Functions answer from SQL, with or without SYS. and parentheses.
    void sqlFunctions() {
        // Worked DBMS_LOB values. substr('hello world', 5, 7) takes 5 characters from offset 7,
        // giving 'world'. An offset of 9 past 'abc' gives NULL. instr(..., 'bc', 1, 2) finds the
        // second match at 5. compare('xabc', 'abc', 3, 2, 1) compares 3 characters from offset 2
        // and offset 1, so 'abc' = 'abc' gives 0. getlength counts the five bytes of the first
        // string as 4 characters, while the two-byte raw gives 2.
        const Case cases[] = {
            {"select dbms_lob.getlength('abc\xc3\xa9'), sys.dbms_lob.getlength(hextoraw('0102')) "
             "from dual",
             "4|2"},
            {"select dbms_lob.substr('hello world', 5, 7), dbms_lob.substr('abc', 2), "
             "dbms_lob.substr('abc', 1, 9) from dual",
             "world|ab|<null>"},
            {"select dbms_lob.instr('abcabc', 'bc', 1, 2), dbms_lob.instr('abcabc', 'bc', 3), "
             "dbms_lob.instr('abc', 'z') from dual",
             "5|5|0"},
            {"select dbms_lob.compare('abc', 'abd'), dbms_lob.compare('abd', 'abc'), "
             "dbms_lob.compare('xabc', 'abc', 3, 2, 1), dbms_lob.compare(null, 'a') from dual",
             "-1|1|0|<null>"},
            {"select rawtohex(utl_raw.cast_to_raw('AB')), utl_raw.cast_to_varchar2('4142'), "
             "utl_raw.length(hextoraw('0A0B0C')) from dual",
             "4142|AB|3"},
            {"select rawtohex(utl_raw.concat('01', null, '0203')), "
             "rawtohex(utl_raw.substr('0102030405', 2, 3)), "
             "rawtohex(utl_raw.substr('0102030405', -2)) from dual",
             "010203|020304|0405"},
            // the longer operand's extra bytes are kept
            {"select rawtohex(utl_raw.bit_and('0F0F', 'FF')), rawtohex(utl_raw.bit_or('F0', "
             "'0F')), rawtohex(utl_raw.bit_xor('FF00', 'F0F0')), "
             "rawtohex(utl_raw.bit_complement('0F')) from dual",
             "0F0F|FF|0FF0|F0"},
            {"select utl_raw.compare('0102', '0103'), utl_raw.compare('01', '0100'), "
             "utl_raw.compare('01', '01FF', 'FF') from dual",
             "2|0|0"},
            {"select utl_raw.substr('01', 5) from dual", "ORA-06502"},
            {"select utl_raw.cast_to_varchar2('XY') from dual", "ORA-06502"},
            {"select count(*) from dual where dbms_random.value >= 0 and dbms_random.value() < 1 "
             "and dbms_random.value(5, 6) between 5 and 6",
             "1"},
            {"select length(dbms_random.string('x', 12)), "
             "length(ltrim(dbms_random.string('U', 30), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')) "
             "from dual",
             "12|<null>"},
            {"select count(*) from dual where dbms_utility.get_time is not null", "1"},
        };
        // Worked UTL_RAW values. bit_and of 0F0F with FF gives 0F and keeps the extra 0F. FF00 xor
        // F0F0 gives 0FF0. compare returns the position of the first differing byte (2), or 0 when
        // the shorter operand, padded with 00 or with the given FF, matches. A string of 30
        // upper-case letters, ltrimmed of the alphabet, is empty and so NULL.
        check(*db_.dev, std::begin(cases), std::end(cases));
    }

    // Traces the temporary CLOB. Writing 'HELLO' over 'hello world' gives length 11. Reading 3
    // from offset 7 gives 'wor'. erase(2, 2) blanks characters 2 and 3 and returns n = 2. trim(3)
    // leaves 'H  '. Copying 'xyz' at offset 5 fills the gap at 4 with a space. The trailing '|'
    // then joins with the separator into '||'. A freed LOB is NULL, so nvl prints 'freed'.
    void lobProcedures() {
        QCOMPARE(QString::fromStdString(block(*db_.dev, R"(
declare
  c clob;
  n number := 3;
  buf varchar2(20);
begin
  dbms_lob.createtemporary(c, true);
  dbms_lob.writeappend(c, 5, 'hello');
  dbms_lob.append(c, ' world');
  dbms_lob.write(c, 5, 1, 'HELLO');
  dbms_output.put_line(c || ':' || dbms_lob.getlength(c));
  dbms_lob.read(c, n, 7, buf);
  dbms_output.put_line(buf || ':' || n);
  n := 2;
  dbms_lob.erase(c, n, 2);
  dbms_output.put_line(c || ':' || n);
  dbms_lob.trim(c, 3);
  dbms_lob.copy(dest_lob => c, src_lob => 'xyz', amount => 3, dest_offset => 5);
  dbms_output.put_line(c || '|');
  dbms_lob.freetemporary(c);
  dbms_output.put_line(nvl(c, 'freed'));
end;)")),
                 QString("HELLO world:11|wor:3|H  LO world:2|H   xyz||freed"));
        // trim to 9 of a 3-character LOB gives 22926. read from offset 9 past the end gives 1403.
        // writeappend of 5 with a 2-character buffer gives 21560. A call with a missing argument,
        // or with a literal in an OUT position, fails to compile with 6550.
        const Case errors[] = {
            {"declare c clob := 'abc'; begin dbms_lob.trim(c, 9); end;", "ORA-22926"},
            {"declare c clob := 'abc'; n number := 1; b varchar2(9); begin "
             "dbms_lob.read(c, n, 9, b); end;",
             "ORA-01403"},
            {"declare c clob := 'abc'; begin dbms_lob.writeappend(c, 5, 'ab'); end;",
             "ORA-21560"},
            {"declare c clob; begin dbms_lob.append(c); end;", "ORA-06550"},
            // an OUT argument must be a variable
            {"declare c clob; begin dbms_lob.trim('abc', 1); end;", "ORA-06550"},
        };
        check(*db_.dev, std::begin(errors), std::end(errors));
    }

    // Seeding twice with 42 must repeat the first value. db_version's first OUT argument must
    // equal kServerVersion, while the second is read but not printed.
    void randomAndUtility() {
        QCOMPARE(QString::fromStdString(block(*db_.dev, R"(
declare
  a number; b number; v varchar2(30); c varchar2(30);
begin
  dbms_random.seed(42);
  a := dbms_random.value;
  dbms_random.seed(42);
  b := dbms_random.value;
  dbms_output.put_line(case when a = b then 'same' else 'differ' end);
  dbms_utility.db_version(v, c);
  dbms_output.put_line(v);
end;)")),
                 QString("same|") + kServerVersion);
    }

    // GATHER fills what ANALYZE does, DELETE clears it; names are taken as the server does
    // (upper case unless quoted) and quoted into the statement it runs.
    void stats() {
        // The lower-case 'emp' still finds EMP, because unquoted names are taken in upper case. An
        // empty result means the call raised nothing.
        Session& dev = *db_.dev;
        QCOMPARE(QString::fromStdString(block(
                     dev, "begin dbms_stats.gather_table_stats(ownname => user, tabname => "
                          "'emp', cascade => true, estimate_percent => 100); end;")),
                 QString());
        // num_rows is 3 from initTestCase's inserts. sign(avg_row_len) only checks that the row
        // length is positive, not its value.
        QCOMPARE(QString::fromStdString(
                     query(dev, "select num_rows, nvl2(last_analyzed, 'y', 'n'), "
                                "sign(avg_row_len) from user_tables where table_name = 'EMP'")),
                 QString("3|y|1"));
        // Delete, index gather, preference and lock run as one block. Of these, only the delete
        // and the index gather are observed below.
        QCOMPARE(QString::fromStdString(block(
                     dev, "begin dbms_stats.delete_table_stats('DEV', 'EMP'); "
                          "dbms_stats.gather_index_stats(user, 'EMP_NAME_IX'); "
                          "dbms_stats.set_table_prefs('DEV', 'EMP', 'STALE_PERCENT', '5'); "
                          "dbms_stats.lock_table_stats(user, 'EMP'); end;")),
                 QString());
        // The table's row count is cleared by delete_table_stats, while the index gathered
        // afterwards reports EMP's 3 rows.
        QCOMPARE(QString::fromStdString(
                     query(dev, "select t.num_rows, i.num_rows from user_tables t, user_indexes "
                                "i where t.table_name = 'EMP' and i.index_name = 'EMP_NAME_IX'")),
                 QString("<null>|3"));
        // The schema name is given in lower case, so it is taken as DEV.
        QCOMPARE(QString::fromStdString(
                     block(dev, "begin dbms_stats.gather_schema_stats('dev'); end;")),
                 QString());
        // Only DEPT and EMP exist in DEV at this point, because stat_t and my_plan are created and
        // dropped by later slots.
        QCOMPARE(QString::fromStdString(query(
                     dev, "select table_name, num_rows from user_tables order by table_name")),
                 QString("DEPT|2\nEMP|3"));
        // A missing table gives 20000. A name holding a double quote gives 20001, since the name
        // is quoted into the statement that is run. Another schema's table without the right gives
        // 20000. Omitting the required ownname fails to compile with 6550.
        const Case errors[] = {
            {"begin dbms_stats.gather_table_stats(user, 'NOPE'); end;", "ORA-20000"},
            {"begin dbms_stats.gather_table_stats(user, 'EMP\" COMPUTE'); end;", "ORA-20001"},
            // another schema's table without ANALYZE ANY
            {"begin dbms_stats.gather_table_stats('SYS', 'OBJ$'); end;", "ORA-20000"},
            {"begin dbms_stats.gather_table_stats(tabname => 'EMP'); end;", "ORA-06550"},
        };
        check(dev, std::begin(errors), std::end(errors));
    }

    // Column statistics from one pass: distinct values, low and high value in the server's
    // internal bytes, nulls, density, bytes per row; DELETE clears them with the table's.
    void columnStats() {
        // stat_t holds four rows. N has two values and two NULLs. S has 'a', 'b' twice and a
        // 40-character string. D has two dates and two NULLs. C is a CLOB.
        Session& dev = *db_.dev;
        for (const char* sql : {
                 "create table stat_t (n number, s varchar2(40), d date, c clob)",
                 "insert into stat_t values (10, 'b', date '2000-01-01', 'x')",
                 "insert into stat_t values (-1.5, 'a', to_date('2024-12-31 23:59:59', "
                 "'YYYY-MM-DD HH24:MI:SS'), null)",
                 "insert into stat_t values (null, 'b', null, null)",
                 "insert into stat_t values (null, rpad('z', 40, 'z'), null, null)",
             })
            exec(dev, sql);
        // Lists one row per gathered column, ordered by name.
        const std::string stats =
            "select column_name, num_distinct, rawtohex(low_value), rawtohex(high_value), "
            "num_nulls, round(density, 4), num_buckets, sample_size, avg_col_len, "
            "nvl2(last_analyzed, 'y', 'n') from user_tab_col_statistics where table_name = "
            "'STAT_T' order by column_name";
        // Density is 1 / num_distinct: N has 2 values, so 0.5, and S has 3, so 0.3333. sample_size
        // counts non-null rows (2 for N and D, 4 for S). S's low and high values are the bytes of
        // 'a' and of the 40-character string. C has no row.
        const char* expected =
            "D|2|78640101010101|787C0C1F183C3C|2|0.5|1|2|5|y\n"
            "N|2|3E643366|C10B|2|0.5|1|2|3|y\n"
            "S|3|61|7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A7A|0|0.3333|1|4|"
            "12|y";
        // Without gathering first, the column statistics view would be empty and the comparison
        // that follows would fail.
        QCOMPARE(QString::fromStdString(block(
                     dev, "begin dbms_stats.gather_table_stats(user, 'STAT_T'); end;")),
                 QString());
        QCOMPARE(QString::fromStdString(query(dev, stats)), QString(expected));
        // ANALYZE's delete and compute must clear and restore the same column figures that
        // DBMS_STATS fills.
        const DialectCase cases[] = {
            // the columns' view shows the same figures, LOBs none
            {"select column_name, num_distinct, num_nulls, histogram from user_tab_columns "
             "where table_name = 'STAT_T' order by column_id",
             "N|2|2|NONE\nS|3|0|NONE\nD|2|2|NONE\nC|<null>|<null>|NONE"},
            {"analyze table stat_t delete statistics", "#0"},
            {"select count(*) from user_tab_col_statistics where table_name = 'STAT_T'", "0"},
            {"select count(num_distinct) from user_tab_columns where table_name = 'STAT_T'", "0"},
            {"analyze table stat_t compute statistics", "#0"},
            {"select column_name, num_distinct from all_tab_col_statistics where owner = 'DEV' "
             "and table_name = 'STAT_T' order by 1",
             "D|2\nN|2\nS|3"},
        };
        // Runs the cases in order, so each count checks the state left by the ANALYZE statement
        // just before it.
        checkCases(dev, std::begin(cases), std::end(cases));
        // delete_table_stats removes the column statistics along with the table's own.
        QCOMPARE(QString::fromStdString(block(
                     dev, "begin dbms_stats.delete_table_stats(user, 'STAT_T'); end;")),
                 QString());
        // An empty result means no column rows remain for STAT_T.
        QCOMPARE(QString::fromStdString(query(dev, stats)), QString());
        // Dropped so the schema listings of later slots do not include it.
        exec(dev, "drop table stat_t");
    }

    // DBMS_APPLICATION_INFO: what a session sets shows in its SYS_CONTEXT, in READ_MODULE and
    // to every session in V$SESSION; texts are cut to the server's lengths.
    void applicationInfo() {
        // Module, action and client info set in one block stay in the session for the later
        // queries of this slot.
        Session& dev = *db_.dev;
        // 70 characters exceed all three limits checked below (48, 32, 64).
        const std::string longText(70, 'm');
        // set_action(null) clears the action but keeps the module, so the second read gives
        // 'payroll' and NULL, shown as '-'.
        QCOMPARE(QString::fromStdString(block(dev, R"(
declare
  m varchar2(100); a varchar2(100); c varchar2(100);
begin
  dbms_application_info.set_module('payroll', 'load');
  dbms_application_info.set_client_info('node 7');
  dbms_application_info.read_module(m, a);
  dbms_application_info.read_client_info(c);
  dbms_output.put_line(m || '/' || a || '/' || c);
  dbms_application_info.set_action(null);
  dbms_application_info.read_module(m, a);
  dbms_output.put_line(m || '/' || nvl(a, '-'));
end;)")),
                 QString("payroll/load/node 7|payroll/-"));
        // Action is NULL here because of the earlier set_action(null). userenv('CLIENT_INFO') must
        // agree with SYS_CONTEXT.
        const Case mine[] = {
            {"select sys_context('USERENV', 'MODULE'), sys_context('USERENV', 'ACTION'), "
             "sys_context('USERENV', 'CLIENT_INFO'), userenv('CLIENT_INFO') from dual",
             "payroll|<null>|node 7|node 7"},
        };
        check(dev, std::begin(mine), std::end(mine));
        // The SYS session reads DEV's values from V$SESSION. The single expected row relies on DEV
        // having one open session.
        const Case others[] = {
            {"select module, nvl(action, '-'), client_info from v$session where username = "
             "'DEV'",
             "payroll|-|node 7"},
        };
        // Run as SYS to show the values are visible from a session other than the one that set
        // them.
        check(*db_.sys, std::begin(others), std::end(others));
        // Sets all three to the 70-character text. The block must still succeed, with the values
        // cut rather than rejected.
        QCOMPARE(QString::fromStdString(block(
                     dev, "begin dbms_application_info.set_module('" + longText + "', '" +
                              longText + "'); dbms_application_info.set_client_info('" +
                              longText + "'); end;")),
                 QString());
        // Module is cut to 48 characters, action to 32 and client info to 64.
        const Case cut[] = {
            {"select length(module), length(action), length(client_info) from v$session where "
             "username = 'DEV'",
             "48|32|64"},
        };
        check(*db_.sys, std::begin(cut), std::end(cut));
    }

    // DBMS_XPLAN.DISPLAY over the PLAN_TABLE every user shares (each session's own rows) or
    // a plan table of one's own.
    void planDisplay() {
        // Two plans are stored under statement ids q1 and q2. q2 is explained last, which is the
        // plan the argument-less display shows.
        Session& dev = *db_.dev;
        exec(dev, "explain plan set statement_id = 'q1' for select * from dept where deptno = "
                  "10");
        exec(dev, "explain plan set statement_id = 'q2' for select dname, count(*) from emp, "
                  "dept where emp.deptno = dept.deptno group by dname");
        // BASIC format for q1, from the shared PLAN_TABLE named explicitly.
        std::string basic = query(dev, "select plan_table_output from table(dbms_xplan.display("
                                       "'PLAN_TABLE', 'q1', 'BASIC'))");
        // A NULL table name falls back to PLAN_TABLE, and no format gives the TYPICAL columns
        // checked below.
        std::string typical = query(dev, "select * from table(dbms_xplan.display(null, 'q2'))");
        // With no arguments, display shows the most recently explained statement, which is q2, so
        // its text must equal typical.
        std::string last = query(dev, "select * from table(dbms_xplan.display)");
        QCOMPARE(QString::fromStdString(last), QString::fromStdString(typical));
        // the server's layout: hash line, blank (NULL) line, ruled table whose lines are as
        // long as the rules, the statement as row 0 and its row sources indented below it
        auto checkLayout = [](const std::string& text, const char* header) {
            // Each row of the table function is one line. A NULL row shows as "<null>".
            const QStringList lines = QString::fromStdString(text).split('\n');
            // At least hash, blank, rule, header, rule, row 0 and row 1, so that indexes 0 to 6
            // below exist.
            QVERIFY2(lines.size() >= 7, qPrintable(QString::fromStdString(text)));
            QVERIFY(QRegularExpression("^Plan hash value: \\d+$").match(lines[0]).hasMatch());
            QCOMPARE(lines[1], QString("<null>"));
            QVERIFY(QRegularExpression("^-+$").match(lines[2]).hasMatch());
            QVERIFY2(QRegularExpression(header).match(lines[3]).hasMatch(), qPrintable(lines[3]));
            // The header is enclosed by two identical rules, and the same rule closes the table.
            QCOMPARE(lines[4], lines[2]);
            QCOMPARE(lines.last(), lines[2]);
            // Row ids are right-aligned in a four-wide column. Row 1's operation is indented one
            // space more than row 0's.
            QVERIFY(lines[5].startsWith("|   0 | SELECT STATEMENT"));
            QVERIFY(lines[6].startsWith("|   1 |  "));
            // From the first rule on, every line has the rule's width, so padding has to match
            // across all columns.
            for (qsizetype i = 3; i < lines.size(); ++i)
                QCOMPARE(lines[i].size(), lines[2].size());
        };
        // BASIC shows only Id, Operation and Name.
        checkLayout(basic, "^\\| Id  \\| Operation +\\| Name +\\|$");
        checkLayout(typical, "^\\| Id  \\| Operation +\\| Name +\\| Rows  \\| Bytes \\| "
                             "Cost \\(%CPU\\)\\|$");
        // The object name column must name DEPT for q1's table access.
        QVERIFY(basic.find(" DEPT") != std::string::npos);
        // the planner's cost is all I/O: "<cost>   (0)" under Cost (%CPU)
        for (const QString& row : QString::fromStdString(typical).split('\n'))
            if (row.startsWith("|  ")) QVERIFY2(row.endsWith("   (0)|"), qPrintable(row));
        // -BYTES drops a column; the same plan keeps its hash
        const std::string noBytes =
            query(dev, "select * from table(dbms_xplan.display(null, 'q2', 'TYPICAL -BYTES'))");
        // Removing the Bytes column must also remove its header.
        QVERIFY(noBytes.find("Bytes") == std::string::npos);
        // Compares only the first lines, the plan hash values, since the format option must not
        // change the plan's hash.
        QCOMPARE(QString::fromStdString(noBytes.substr(0, noBytes.find('\n'))),
                 QString::fromStdString(typical.substr(0, typical.find('\n'))));
        // An unknown statement id gives a message row, not an error. A table name with extra text
        // fails as an invalid name (903) rather than being run. For the older plan table, BASIC
        // output of a one-table select has 8 lines: hash, blank, rule, header, rule, rows 0 and 1,
        // and the closing rule.
        const DialectCase cases[] = {
            {"select * from table(dbms_xplan.display('PLAN_TABLE', 'nope'))",
             "Error: cannot fetch plan for statement_id 'nope'"},
            {"select * from table(dbms_xplan.display('no_such_table'))", "ORA-00942"},
            {"select * from table(dbms_xplan.display('plan_table; drop table emp'))",
             "ORA-00903"},
            // the older layout, as scripts of earlier releases create it
            {"create table my_plan (statement_id varchar2(30), \"TIMESTAMP\" date, remarks "
             "varchar2(80), operation varchar2(30), options varchar2(255), object_node "
             "varchar2(128), object_owner varchar2(30), object_name varchar2(30), "
             "object_instance numeric, object_type varchar2(30), optimizer varchar2(255), "
             "search_columns number, id numeric, parent_id numeric, position numeric, cost "
             "numeric, cardinality numeric, bytes numeric, other_tag varchar2(255), "
             "partition_start varchar2(255), partition_stop varchar2(255), partition_id "
             "numeric, other long, distribution varchar2(30), cpu_cost numeric, io_cost "
             "numeric, temp_space numeric)",
             "#0"},
            {"explain plan into my_plan for select * from dept", "#0"},
            {"select count(*) from table(sys.dbms_xplan.display('my_plan', null, 'BASIC'))", "8"},
            {"drop table my_plan", "#0"},
        };
        // Creates, fills, reads and drops my_plan in order, so the count sees only this explain.
        checkCases(dev, std::begin(cases), std::end(cases));
        // each session sees its own plans only
        const Case sys[] = {
            {"select count(*) from plan_table", "0"},
            {"select * from table(dbms_xplan.display)",
             "Error: cannot fetch last explain plan from PLAN_TABLE"},
        };
        // SYS shares PLAN_TABLE with DEV but sees none of DEV's rows, so the argument-less display
        // has no last plan to show.
        check(*db_.sys, std::begin(sys), std::end(sys));
    }

    // SYS's views and packages with their PUBLIC synonyms, as ALL_'s rules let each user see
    void systemObjects() {
        // DEV sees DBMS_LOB both as a PUBLIC synonym and as SYS's package. For ALL_TABLES and
        // DBA_TABLES it sees both synonyms but only one SYS view. It owns no DBMS objects itself.
        const Case dev[] = {
            {"select owner, object_type, status from all_objects where object_name = 'DBMS_LOB' "
             "order by 1, 2",
             "PUBLIC|SYNONYM|VALID\nSYS|PACKAGE|VALID"},
            {"select owner, object_type from all_objects where object_name in ('ALL_TABLES', "
             "'DBA_TABLES') order by 2, 1",
             "PUBLIC|SYNONYM\nPUBLIC|SYNONYM\nSYS|VIEW"},
            {"select count(*) from all_objects where owner = 'SYS' and object_name = 'DUAL' and "
             "object_type = 'TABLE'",
             "1"},
            {"select count(*) from user_objects where object_name like 'DBMS%'", "0"},
        };
        // Run as DEV, since these counts depend on what ALL_ lets that user see.
        check(*db_.dev, std::begin(dev), std::end(dev));
        // SYS sees DBMS_STATS with its body in DBA_OBJECTS, and both views through ALL_OBJECTS.
        // Even for SYS, USER_OBJECTS lists nothing named ALL_TABLES.
        const Case sys[] = {
            {"select object_type from dba_objects where owner = 'SYS' and object_name = "
             "'DBMS_STATS' order by 1",
             "PACKAGE\nPACKAGE BODY"},
            {"select count(*) from all_objects where owner = 'SYS' and object_name in "
             "('DBA_TABLES', 'V$SESSION')",
             "2"},
            {"select count(*) from user_objects where object_name = 'ALL_TABLES'", "0"},
        };
        check(*db_.sys, std::begin(sys), std::end(sys));
    }

    void getDdl() {
        // Expected texts are exact, including the leading newline, tabs and trailing spaces.
        // NUMBER(2) prints as NUMBER(2,0). The unnamed primary key prints without a CONSTRAINT
        // clause. The check condition and the view and procedure bodies keep their written text. A
        // wrong type for an existing name (DEPT as VIEW) gives 31603, like a missing object. An
        // unknown type gives 31600.
        const Case cases[] = {
            {"select dbms_metadata.get_ddl('TABLE', 'DEPT') from dual",
             "\n  CREATE TABLE \"DEV\".\"DEPT\" \n   (\t\"DEPTNO\" NUMBER(2,0), \n"
             "\t\"DNAME\" VARCHAR2(14) NOT NULL ENABLE, \n\t\"LOC\" VARCHAR2(13) DEFAULT 'HQ', \n"
             "\t CONSTRAINT \"DEPT_PK\" PRIMARY KEY (\"DEPTNO\") ENABLE\n   ) "},
            {"select dbms_metadata.get_ddl('TABLE', 'EMP', 'DEV') from dual",
             "\n  CREATE TABLE \"DEV\".\"EMP\" \n   (\t\"EMPNO\" NUMBER(4,0), \n"
             "\t\"ENAME\" VARCHAR2(10), \n\t\"DEPTNO\" NUMBER(2,0), \n\t\"SAL\" NUMBER(7,2), \n"
             "\t\"HIRED\" DATE, \n\t PRIMARY KEY (\"EMPNO\") ENABLE, \n"
             "\t CONSTRAINT \"EMP_DEPT_FK\" FOREIGN KEY (\"DEPTNO\")\n"
             "\t  REFERENCES \"DEV\".\"DEPT\" (\"DEPTNO\") ENABLE, \n"
             "\t CONSTRAINT \"SAL_CK\" CHECK (sal > 0) ENABLE\n   ) "},
            {"select dbms_metadata.get_ddl('INDEX', 'EMP_NAME_IX') from dual",
             "\n  CREATE INDEX \"DEV\".\"EMP_NAME_IX\" ON \"DEV\".\"EMP\" (\"ENAME\", \"HIRED\" "
             "DESC) \n  "},
            {"select dbms_metadata.get_ddl('SEQUENCE', 'EMP_SEQ') from dual",
             "\n   CREATE SEQUENCE  \"DEV\".\"EMP_SEQ\"  MINVALUE 1 MAXVALUE "
             "999999999999999999999999999 INCREMENT BY 5 START WITH 10 NOCACHE NOORDER  "
             "NOCYCLE "},
            {"select dbms_metadata.get_ddl('VIEW', 'DEPT_V') from dual",
             "\n  CREATE OR REPLACE FORCE VIEW \"DEV\".\"DEPT_V\" (\"DEPTNO\", \"DNAME\") AS \n"
             "  select deptno, dname from dept"},
            {"select dbms_metadata.get_ddl('SYNONYM', 'STAFF') from dual",
             "\n  CREATE OR REPLACE SYNONYM \"DEV\".\"STAFF\" FOR \"DEV\".\"EMP\""},
            {"select dbms_metadata.get_ddl('PROCEDURE', 'RAISE_SAL') from dual",
             "\n  CREATE OR REPLACE PROCEDURE \"DEV\".\"RAISE_SAL\" (p number) is\nbegin\n"
             "  update emp set sal = sal + p;\nend;"},
            {"select dbms_metadata.get_ddl('TABLE', 'NOPE') from dual", "ORA-31603"},
            {"select dbms_metadata.get_ddl('VIEW', 'DEPT') from dual", "ORA-31603"},
            {"select dbms_metadata.get_ddl('TABLESPACEX', 'DEPT') from dual", "ORA-31600"},
        };
        check(*db_.dev, std::begin(cases), std::end(cases));
        // another schema's objects are not found without the dictionary's rights
        QCOMPARE(failure(*db_.dev, "select dbms_metadata.get_ddl('TABLE', 'OBJ$', 'SYS') from "
                                   "dual")
                     .code,
                 31603);
        // SYS, unlike DEV above, can read another schema's DDL.
        QVERIFY(query(*db_.sys, "select dbms_metadata.get_ddl('TABLE', 'DEPT', 'DEV') from dual")
                    .find("CREATE TABLE \"DEV\".\"DEPT\"") != std::string::npos);
    }
};

// Builds the test's main function without a GUI application object.
QTEST_GUILESS_MAIN(TstEngineSupplied)
#include "tst_engine_supplied.moc"
