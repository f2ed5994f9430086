// Stored code arguments in the dictionary, synonyms (name resolution and their dictionary rows),
// object grants as each side sees them, and the stored code of the demo schemas.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineArgumentsSynonyms : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> sys_, dev_;

    std::string args(const std::string& where) {
        return query(*dev_, "select object_name, package_name, overload, argument_name, position, "
                            "sequence, data_level, data_type, in_out, pls_type, default_value "
                            "from user_arguments where " +
                                where + " order by object_name, overload, sequence");
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sys_ = openDb(dir_.filePath("arguments_synonyms.db"), "sys", "Change_me1",
                      ConnectMode::SysDba, true);
        exec(*sys_, "create user dev identified by Dev_pw1");
        exec(*sys_, "grant create session, create table, create view, create procedure, "
                    "create synonym, create sequence to dev");
        exec(*sys_, "create user other identified by Other_pw1");
        exec(*sys_, "grant create session to other");
        dev_ = openDb(dir_.filePath("arguments_synonyms.db"), "dev", "Dev_pw1");
        exec(*dev_, "create table emp (empno number primary key, ename varchar2(10), sal number)");
    }

    // Each unit's header gives its rows: function results at position 0, a procedure
    // without arguments one row with no name, modes, defaults, and types mapped to the
    // server's DATA_TYPE / PLS_TYPE names.
    void arguments_data() {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("rows");
        QTest::newRow("procedure with modes and defaults")
            << "create or replace procedure raise_sal(p_id in number, p_pct in out nocopy "
               "integer := 10,\n p_note out varchar2, p_when date default sysdate) is\nbegin "
               "null; end;"
            << "object_name = 'RAISE_SAL'"
            << "RAISE_SAL|<null>|<null>|P_ID|1|1|0|NUMBER|IN|NUMBER|<null>\n"
               "RAISE_SAL|<null>|<null>|P_PCT|2|2|0|NUMBER|IN/OUT|INTEGER|10\n"
               "RAISE_SAL|<null>|<null>|P_NOTE|3|3|0|VARCHAR2|OUT|VARCHAR2|<null>\n"
               "RAISE_SAL|<null>|<null>|P_WHEN|4|4|0|DATE|IN|DATE|sysdate";
        QTest::newRow("procedure without arguments")
            << "create procedure tick as begin null; end;"
            << "object_name = 'TICK'"
            << "TICK|<null>|<null>|<null>|1|0|0|<null>|IN|<null>|<null>";
        QTest::newRow("function: result first")
            << "create function twice(x number, flag boolean default true) return pls_integer "
               "deterministic is begin return x * 2; end;"
            << "object_name = 'TWICE'"
            << "TWICE|<null>|<null>|<null>|0|1|0|PL/SQL PLS INTEGER|OUT|PLS_INTEGER|<null>\n"
               "TWICE|<null>|<null>|X|1|2|0|NUMBER|IN|NUMBER|<null>\n"
               "TWICE|<null>|<null>|FLAG|2|3|0|PL/SQL BOOLEAN|IN|BOOLEAN|true";
        QTest::newRow("function without arguments, odd characters in the body")
            << "create function now_text return varchar2 is begin return '[x]'; -- ~{}\n end;"
            << "object_name = 'NOW_TEXT'"
            << "NOW_TEXT|<null>|<null>|<null>|0|1|0|VARCHAR2|OUT|VARCHAR2|<null>";
        QTest::newRow("package: members, overloads, other declarations skipped")
            << "create or replace package pay as\n"
               "  type rec is record (a number, b varchar2(10));\n"
               "  g_rate number := 1.5;\n"
               "  cursor c(p number) is select * from emp where empno = p;\n"
               "  procedure run;\n"
               "  procedure put(p_v number);\n"
               "  procedure put(p_v varchar2, p_w emp.sal%type);\n"
               "  function rate(p_emp emp%rowtype) return number;\n"
               "end pay;"
            << "package_name = 'PAY'"
            << "PUT|PAY|1|P_V|1|1|0|NUMBER|IN|NUMBER|<null>\n"
               "PUT|PAY|2|P_V|1|1|0|VARCHAR2|IN|VARCHAR2|<null>\n"
               "PUT|PAY|2|P_W|2|2|0|<null>|IN|<null>|<null>\n"
               "RATE|PAY|<null>|<null>|0|1|0|NUMBER|OUT|NUMBER|<null>\n"
               "RATE|PAY|<null>|P_EMP|1|2|0|PL/SQL RECORD|IN|<null>|<null>\n"
               "RUN|PAY|<null>|<null>|1|0|0|<null>|IN|<null>|<null>";
    }
    void arguments() {
        QFETCH(QString, ddl);
        QFETCH(QString, where);
        QFETCH(QString, rows);
        exec(*dev_, ddl.toStdString());
        QCOMPARE(QString::fromStdString(args(where.toStdString())), rows);
    }

    void argumentsFollowTheirUnit() {
        exec(*dev_, "create or replace procedure gone(a number) is begin null; end;");
        exec(*dev_, "create or replace procedure gone(b varchar2, c number) is begin null; end;");
        QCOMPARE(query(*dev_, "select argument_name from user_arguments where object_name = "
                              "'GONE' order by position"),
                 std::string("B\nC"));
        exec(*dev_, "drop procedure gone");
        QCOMPARE(query(*dev_, "select count(*) from user_arguments where object_name = 'GONE'"),
                 std::string("0"));
        // the editor's completion queries
        exec(*dev_, "create or replace package cmp as procedure go(p_x number); end;");
        QCOMPARE(query(*dev_, "select a.ARGUMENT_NAME, a.IN_OUT, a.PLS_TYPE from all_arguments "
                              "a where a.ARGUMENT_NAME is not null and a.OWNER = 'DEV' and "
                              "a.OBJECT_NAME = 'GO' order by a.position "),
                 std::string("P_X|IN|NUMBER"));
        QCOMPARE(query(*dev_, "select distinct object_name, owner from all_arguments where "
                              "trim(package_name) = 'CMP'"),
                 std::string("GO|DEV"));
        // another user sees nothing without a privilege
        auto other = openDb(dir_.filePath("arguments_synonyms.db"), "other", "Other_pw1");
        QCOMPARE(query(*other, "select count(*) from all_arguments where owner = 'DEV'"),
                 std::string("0"));
        QCOMPARE(failure(*other, "select * from dba_arguments").code, 942);
    }

    // Private synonyms win over public ones; both work for queries and DML, follow chains,
    // show in the dictionary and go with DROP.
    void synonyms() {
        exec(*sys_, "grant create public synonym, drop public synonym to dev");
        exec(*sys_, "create table other.pub_t (x number)");
        exec(*sys_, "insert into other.pub_t values (1)");
        exec(*sys_, "grant select on other.pub_t to dev");
        exec(*dev_, "insert into emp values (7, 'KING', 100)");
        exec(*dev_, "create public synonym staff for other.pub_t");
        auto other = openDb(dir_.filePath("arguments_synonyms.db"), "other", "Other_pw1");
        // the public synonym reaches the table for everyone with rights on it
        QCOMPARE(query(*dev_, "select x from staff"), std::string("1"));
        QCOMPARE(query(*other, "select x from staff"), std::string("1"));
        // a private synonym of the same name hides the public one
        exec(*dev_, "create synonym staff for emp");
        QCOMPARE(query(*dev_, "select ename from staff"), std::string("KING"));
        QCOMPARE(exec(*dev_, "update staff set sal = sal + 1 where empno = 7"), 1);
        QCOMPARE(query(*dev_, "select sal from emp"), std::string("101"));
        // chains, and OR REPLACE pointing elsewhere
        exec(*dev_, "create synonym staff2 for staff");
        QCOMPARE(query(*dev_, "select count(*) from staff2"), std::string("1"));
        QCOMPARE(failure(*dev_, "create synonym staff for emp").code, 955);
        exec(*dev_, "create or replace synonym staff for other.pub_t");
        QCOMPARE(query(*dev_, "select x from staff2"), std::string("1"));
        QCOMPARE(query(*dev_, "select owner, synonym_name, table_owner, table_name from "
                              "all_synonyms where synonym_name like 'STAFF%' order by 1, 2"),
                 std::string("DEV|STAFF|OTHER|PUB_T\nDEV|STAFF2|DEV|STAFF\n"
                             "PUBLIC|STAFF|OTHER|PUB_T"));
        QCOMPARE(query(*other, "select owner, object_type from all_objects where object_name = "
                               "'STAFF'"),
                 std::string("PUBLIC|SYNONYM"));
        QCOMPARE(query(*dev_, "select synonym_name from user_synonyms order by 1"),
                 std::string("STAFF\nSTAFF2"));
        // errors: a missing target, a loop, drops of what is not there, no right
        exec(*dev_, "create synonym dangling for nobody_here");
        QCOMPARE(failure(*dev_, "select * from dangling").code, 980);
        exec(*dev_, "create synonym loop_a for loop_b");
        exec(*dev_, "create synonym loop_b for loop_a");
        QCOMPARE(failure(*dev_, "select * from loop_a").code, 1775);
        QCOMPARE(failure(*dev_, "create synonym emp for emp").code, 1471);
        QCOMPARE(failure(*dev_, "create synonym emp for other.pub_t").code, 955);
        QCOMPARE(failure(*dev_, "drop synonym nothing").code, 1434);
        QCOMPARE(failure(*dev_, "drop public synonym nothing").code, 1432);
        QCOMPARE(failure(*other, "create public synonym x for dev.emp").code, 1031);
        QCOMPARE(failure(*other, "drop public synonym staff").code, 1031);
        exec(*dev_, "drop synonym staff");
        exec(*dev_, "drop synonym staff2");
        // the public one is back in view for dev
        QCOMPARE(query(*dev_, "select x from staff"), std::string("1"));
        exec(*dev_, "drop public synonym staff");
        QCOMPARE(failure(*dev_, "select x from staff").code, 942);
        QCOMPARE(query(*sys_, "select count(*) from dba_synonyms where synonym_name like "
                              "'STAFF%'"),
                 std::string("0"));
    }

    // Object grants as the grantor, the grantee and a third user see them.
    void tablePrivileges() {
        exec(*dev_, "create table granted_t (x number)");
        exec(*dev_, "grant select, update on granted_t to other with grant option");
        const std::string q = "select grantor, grantee, table_schema, table_name, privilege, "
                              "grantable from all_tab_privs where table_name = 'GRANTED_T' "
                              "order by privilege";
        const std::string rows = "DEV|OTHER|DEV|GRANTED_T|SELECT|YES\n"
                                 "DEV|OTHER|DEV|GRANTED_T|UPDATE|YES";
        QCOMPARE(query(*dev_, q), rows);
        auto other = openDb(dir_.filePath("arguments_synonyms.db"), "other", "Other_pw1");
        QCOMPARE(query(*other, q), rows);
        QCOMPARE(query(*other, "select owner, grantor, privilege from user_tab_privs where "
                               "table_name = 'GRANTED_T' order by 3"),
                 std::string("DEV|DEV|SELECT\nDEV|DEV|UPDATE"));
        exec(*sys_, "create user third identified by Third_pw1");
        exec(*sys_, "grant create session to third");
        auto third = openDb(dir_.filePath("arguments_synonyms.db"), "third", "Third_pw1");
        QCOMPARE(query(*third, "select count(*) from all_tab_privs where table_name = "
                               "'GRANTED_T'"),
                 std::string("0"));
        QCOMPARE(failure(*third, "select * from dba_tab_privs").code, 942);
    }

    // The demo has stored code of each kind, a disabled trigger and both kinds of synonyms.
    void demoContent() {
        auto demo =
            openDb(dir_.filePath("demo.db"), "sys", "Change_me1", ConnectMode::SysDba, true, true);
        QCOMPARE(query(*demo, "select object_type, status, count(*) from dba_objects where "
                              "owner in ('HR','OE') and object_type in ('PROCEDURE','FUNCTION',"
                              "'PACKAGE','PACKAGE BODY','TRIGGER','SYNONYM') group by "
                              "object_type, status order by 1, 2"),
                 std::string("FUNCTION|VALID|1\nPACKAGE|VALID|2\nPACKAGE BODY|INVALID|1\n"
                             "PACKAGE BODY|VALID|1\nPROCEDURE|VALID|1\nSYNONYM|VALID|1\n"
                             "TRIGGER|VALID|3"));
        QCOMPARE(query(*demo, "select trigger_name from dba_triggers where status = 'DISABLED'"),
                 std::string("ORDERS_BIUD"));
        QCOMPARE(query(*demo, "select object_name, overload, count(*) from dba_arguments where "
                              "package_name = 'EMP_ADMIN' group by object_name, overload "
                              "order by 1, 2"),
                 std::string("FIRE|<null>|1\nHEADCOUNT|1|2\nHEADCOUNT|2|1\nHIRE|<null>|3"));
        QCOMPARE(query(*demo, "select count(*) from oe.employees"),
                 query(*demo, "select count(*) from hr.employees"));
        QCOMPARE(query(*demo, "select count(*) from regions"), std::string("4"));
    }
};

QTEST_GUILESS_MAIN(TstEngineArgumentsSynonyms)
#include "tst_engine_arguments_synonyms.moc"
