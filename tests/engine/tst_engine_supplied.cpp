// The supplied packages scripts and analysts call: DBMS_LOB, UTL_RAW, DBMS_RANDOM,
// DBMS_UTILITY, DBMS_STATS and DBMS_METADATA, from SQL and from PL/SQL.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

struct Case {
    const char* sql;
    const char* result; // rows, or "ORA-nnnnn" for the error
};

// DBMS_OUTPUT's lines joined with '|', or the error's code and text.
std::string block(Session& s, const std::string& text) {
    std::unique_ptr<Statement> st;
    std::string out;
    try {
        st = s.prepare(text);
        st->execute();
    } catch (const OraError& e) {
        return "ORA-" + std::string(5 - std::min<size_t>(5, std::to_string(e.code()).size()), '0') +
               std::to_string(e.code()) + ": " + e.text();
    }
    for (const auto& line : st->takeOutput())
        out += (out.empty() ? "" : "|") + line;
    return out;
}

} // namespace

class TstEngineSupplied : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    DevDatabase db_;

    void check(Session& s, const Case* begin, const Case* end) {
        for (const Case* c = begin; c != end; ++c) {
            const std::string expected = c->result;
            if (expected.rfind("ORA-", 0) == 0) {
                const Failure f = failure(s, c->sql);
                QVERIFY2(f.code == std::stoi(expected.substr(4, 5)),
                         qPrintable(QString("%1: got %2 %3")
                                        .arg(c->sql)
                                        .arg(f.code)
                                        .arg(QString::fromStdString(f.text))));
                continue;
            }
            QCOMPARE(QString::fromStdString(rowsOrError(s, c->sql)),
                     QString::fromStdString(expected));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = openDevDatabase(dir_.filePath("supplied.db"),
                              "create session, unlimited tablespace, create table, create "
                              "sequence, create view, create procedure, create trigger, "
                              "create synonym");
        Session& dev = *db_.dev;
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
        dev.commit();
    }

    // Functions answer from SQL, with or without SYS. and parentheses.
    void sqlFunctions() {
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
        check(*db_.dev, std::begin(cases), std::end(cases));
    }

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
        Session& dev = *db_.dev;
        QCOMPARE(QString::fromStdString(block(
                     dev, "begin dbms_stats.gather_table_stats(ownname => user, tabname => "
                          "'emp', cascade => true, estimate_percent => 100); end;")),
                 QString());
        QCOMPARE(QString::fromStdString(
                     query(dev, "select num_rows, nvl2(last_analyzed, 'y', 'n'), "
                                "sign(avg_row_len) from user_tables where table_name = 'EMP'")),
                 QString("3|y|1"));
        QCOMPARE(QString::fromStdString(block(
                     dev, "begin dbms_stats.delete_table_stats('DEV', 'EMP'); "
                          "dbms_stats.gather_index_stats(user, 'EMP_NAME_IX'); "
                          "dbms_stats.set_table_prefs('DEV', 'EMP', 'STALE_PERCENT', '5'); "
                          "dbms_stats.lock_table_stats(user, 'EMP'); end;")),
                 QString());
        QCOMPARE(QString::fromStdString(
                     query(dev, "select t.num_rows, i.num_rows from user_tables t, user_indexes "
                                "i where t.table_name = 'EMP' and i.index_name = 'EMP_NAME_IX'")),
                 QString("<null>|3"));
        QCOMPARE(QString::fromStdString(
                     block(dev, "begin dbms_stats.gather_schema_stats('dev'); end;")),
                 QString());
        QCOMPARE(QString::fromStdString(query(
                     dev, "select table_name, num_rows from user_tables order by table_name")),
                 QString("DEPT|2\nEMP|3"));
        const Case errors[] = {
            {"begin dbms_stats.gather_table_stats(user, 'NOPE'); end;", "ORA-20000"},
            {"begin dbms_stats.gather_table_stats(user, 'EMP\" COMPUTE'); end;", "ORA-20001"},
            // another schema's table without ANALYZE ANY
            {"begin dbms_stats.gather_table_stats('SYS', 'OBJ$'); end;", "ORA-20000"},
            {"begin dbms_stats.gather_table_stats(tabname => 'EMP'); end;", "ORA-06550"},
        };
        check(dev, std::begin(errors), std::end(errors));
    }

    // SYS's views and packages with their PUBLIC synonyms, as ALL_'s rules let each user see
    void systemObjects() {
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
        check(*db_.dev, std::begin(dev), std::end(dev));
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
        QVERIFY(query(*db_.sys, "select dbms_metadata.get_ddl('TABLE', 'DEPT', 'DEV') from dual")
                    .find("CREATE TABLE \"DEV\".\"DEPT\"") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TstEngineSupplied)
#include "tst_engine_supplied.moc"
