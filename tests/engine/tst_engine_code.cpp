// Stored code and triggers: kept as source lines, shown by the dictionary, never executed.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

// Slots run in declaration order on one shared database, so later slots rely on objects made
// earlier. The slots errors and privileges use p1 from replaceKeepsIdentity and emp_t1 from
// triggerEnableDisableCompile, and the trigger tests use emp and emp_v from initTestCase.
class TstEngineCode : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // sys_ and dev_ are two sessions on the same file. dev_ creates the objects under test, which
    // then show up with owner DEV, and sys_ reads the dba_ and all_ views across owners.
    std::unique_ptr<Session> sys_, dev_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The second argument names one privilege for each kind of object the later slots create:
        // session, table, view, procedure and trigger.
        auto db = openDevDatabase(dir_.filePath("code.db"), "create session, create table, create view, "
                                                          "create procedure, create trigger");
        sys_ = std::move(db.sys);
        dev_ = std::move(db.dev);
        // emp is the base table for the triggers and the name that clashes in
        // replaceKeepsIdentity; emp_v gives the view case for the instead-of trigger and the
        // before-on-view error.
        exec(*dev_, "create table emp (empno number primary key, ename varchar2(10), sal number)");
        exec(*dev_, "create view emp_v as select empno, ename from emp");
    }

    // Each row gives the DDL, the type and upper-case name it should be stored under, and the
    // expected "line:text" rows with '|' marking each row break, so the expected text fits in one
    // literal.
    void sourceLines_data() {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lines");
        // The stored first line starts at the object keyword: both "create" and "or replace" are
        // left out, and the rest of the line is kept as written.
        QTest::newRow("procedure, or replace stripped")
            << "create or replace procedure raise_sal(p_id number, p_pct number) is\nbegin\n"
               "  update emp set sal = sal * (1 + p_pct / 100) where empno = p_id;\nend;"
            << "PROCEDURE"
            << "RAISE_SAL"
            << "1:procedure raise_sal(p_id number, p_pct number) is\n|2:begin\n|3:  update emp "
               "set sal = sal * (1 + p_pct / 100) where empno = p_id;\n|4:end;\n";
        // Each CRLF line end splits one stored line and the two trailing empty lines are not
        // stored, so four lines remain. The source keeps "Twice" as written while the name looked
        // up is TWICE.
        QTest::newRow("function with CRLF and trailing blank lines")
            << "CREATE FUNCTION Twice(x IN NUMBER) RETURN NUMBER AS\r\nBEGIN\r\n  RETURN x * "
               "2;\r\nEND Twice;\r\n\r\n"
            << "FUNCTION"
            << "TWICE"
            << "1:FUNCTION Twice(x IN NUMBER) RETURN NUMBER AS\n|2:BEGIN\n|3:  RETURN x * 2;\n|"
               "4:END Twice;\n";
        QTest::newRow("package") << "create package pkg as\n  g_count number := 0;\nend pkg;"
                                 << "PACKAGE"
                                 << "PKG"
                                 << "1:package pkg as\n|2:  g_count number := 0;\n|3:end pkg;\n";
        // The body is stored under the same name PKG as the package row before it, told apart only
        // by type, so its VALID status here relies on that earlier row having run.
        QTest::newRow("package body")
            << "create or replace package body pkg is\nbegin\n  g_count := 1;\nend;"
            << "PACKAGE BODY"
            << "PKG"
            << "1:package body pkg is\n|2:begin\n|3:  g_count := 1;\n|4:end;\n";
        QTest::newRow("trigger")
            << "create trigger emp_bi before insert on emp for each row\nbegin\n  :new.sal := "
               "nvl(:new.sal, 0);\nend;"
            << "TRIGGER"
            << "EMP_BI"
            << "1:trigger emp_bi before insert on emp for each row\n|2:begin\n|3:  :new.sal := "
               "nvl(:new.sal, 0);\n|4:end;\n";
    }
    void sourceLines() {
        QFETCH(QString, ddl);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, lines);
        // Each row's DDL runs on dev_ and its object is kept, so later slots find it in place.
        exec(*dev_, ddl.toStdString());
        const std::string n = name.toStdString(), t = type.toStdString();
        // The query output joins rows with newlines, which is why the expected text is compared
        // only after every '|' has become '\n'.
        auto got = query(*dev_, "select line || ':' || text from user_source where name = '" + n +
                                    "' and type = '" + t + "'");
        // rows come back in line order without an ORDER BY
        const int lineCount = int(lines.count('|')) + 1;
        QCOMPARE(QString::fromStdString(got), lines.replace("|", "\n"));
        // The object must be in all_objects as owned by DEV, of the given type and VALID, with an
        // object id and a creation time present. decode turns those two into fixed words so their
        // actual values do not matter.
        QCOMPARE(QString::fromStdString(query(*dev_, "select owner, object_type, status, "
                                                     "decode(object_id, null, 'no id', 'id'), "
                                                     "decode(created, null, 'no', 'yes') "
                                                     "from all_objects where object_name = '" +
                                                         n + "' and object_type = '" + t + "'")),
                 "DEV|" + type + "|VALID|id|yes");
        // Seen from sys_, dba_source must hold exactly lineCount rows for the object, matching the
        // user_source rows compared above.
        QCOMPARE(QString::fromStdString(query(
                     *sys_, "select count(*) from dba_source where owner = 'DEV' and name = '" + n +
                                "' and type = '" + t + "'")),
                 QString::number(lineCount));
    }

    void replaceKeepsIdentity() {
        exec(*dev_, "create procedure p1 is begin null; end;");
        // object_id and created are kept as the rendered query text, so the later comparison needs
        // both to be unchanged by the replace.
        const auto before = query(*dev_, "select object_id, created from user_objects where "
                                         "object_name = 'P1'");
        // A plain create of a name already in use fails with 955 and leaves the stored procedure
        // as it was.
        QCOMPARE(failure(*dev_, "create procedure p1 is begin null; end;").code, 955);
        // With "or replace" the procedure gets a four-line source in place of its one-line body,
        // while its identity stays.
        exec(*dev_, "create or replace procedure p1 is\nbegin\n  null;\nend;");
        QCOMPARE(query(*dev_, "select object_id, created from user_objects where object_name = "
                              "'P1'"),
                 before);
        // Both count and max(line) being 4 show the old single line is gone rather than kept next
        // to the new ones.
        QCOMPARE(query(*dev_, "select count(*), max(line) from user_source where name = 'P1'"),
                 std::string("4|4"));
        // one namespace for tables and procedures, another for triggers
        QCOMPARE(failure(*dev_, "create or replace function emp return number is begin return 1; "
                                "end;")
                     .code,
                 955);
        // "or replace" does not cover an object of another kind: a function named p1 clashes with
        // procedure P1 just as the function emp clashed with table EMP above.
        QCOMPARE(failure(*dev_, "create or replace function p1 return number is begin return 1; "
                                "end;")
                     .code,
                 955);
    }

    // Each expected value is the twelve selected user_triggers columns in select order, joined by
    // '|', with <null> where a column is empty.
    void triggerMetadata_data() {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The source order is not kept in the dictionary: INSERT comes before UPDATE in the event,
        // and NEW before OLD in referencing_names. "update of sal" still leaves column_name null,
        // and the when clause loses its parentheses. The description runs from the name to the end
        // of the line before the body.
        QTest::newRow("row trigger with referencing and when")
            << "create or replace trigger emp_sal_chk\n  before update of sal or insert on emp\n"
               "  referencing old as o new as n\n  for each row\n  when (n.sal > 1000)\nbegin\n"
               "  null;\nend;"
            << "EMP_SAL_CHK"
            << "BEFORE EACH ROW|INSERT OR UPDATE|DEV|TABLE|EMP|<null>|REFERENCING NEW AS N OLD "
               "AS O|n.sal > 1000|ENABLED|emp_sal_chk\n  before update of sal or insert on emp\n"
               "  referencing old as o new as n\n  for each row\n|PL/SQL|begin\n  null;\nend;";
        // dev.emp is split into table_owner DEV and table_name EMP. With no "for each row" the
        // trigger is a statement trigger, and with no REFERENCING clause the default NEW and OLD
        // names appear. The body starts at declare.
        QTest::newRow("statement trigger")
            << "create trigger emp_audit after delete or update on dev.emp\ndeclare\n  n "
               "number;\nbegin\n  null;\nend;"
            << "EMP_AUDIT"
            << "AFTER STATEMENT|UPDATE OR DELETE|DEV|TABLE|EMP|<null>|REFERENCING NEW AS NEW "
               "OLD AS OLD|<null>|ENABLED|emp_audit after delete or update on dev.emp\n|PL/"
               "SQL|declare\n  n number;\nbegin\n  null;\nend;";
        // On a view the base object type is VIEW, and trigger_type is INSTEAD OF with no row or
        // statement part.
        QTest::newRow("instead of on a view")
            << "create trigger emp_v_io instead of insert on emp_v for each row begin null; end;"
            << "EMP_V_IO"
            << "INSTEAD OF|INSERT|DEV|VIEW|EMP_V|<null>|REFERENCING NEW AS NEW OLD AS "
               "OLD|<null>|ENABLED|emp_v_io instead of insert on emp_v for each row\n|PL/"
               "SQL|begin null; end;";
    }
    void triggerMetadata() {
        QFETCH(QString, ddl);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        exec(*dev_, ddl.toStdString());
        QCOMPARE(QString::fromStdString(
                     query(*dev_, "select trigger_type, triggering_event, table_owner, "
                                  "base_object_type, table_name, column_name, referencing_names, "
                                  "when_clause, status, description, action_type, trigger_body "
                                  "from user_triggers where trigger_name = '" +
                                      name.toStdString() + "'")),
                 expected);
    }

    // emp_t1 is a statement-level trigger that stays in the schema after this slot, for errors and
    // privileges.
    void triggerEnableDisableCompile() {
        exec(*dev_, "create or replace trigger emp_t1 after insert on emp begin null; end;");
        exec(*dev_, "alter trigger emp_t1 disable");
        QCOMPARE(query(*dev_, "select status from user_triggers where trigger_name = 'EMP_T1'"),
                 std::string("DISABLED"));
        exec(*dev_, "alter trigger emp_t1 enable");
        // compile on a trigger with nothing wrong leaves it ENABLED and its object VALID, both
        // checked in one join of user_triggers with user_objects.
        exec(*dev_, "alter trigger emp_t1 compile");
        QCOMPARE(query(*dev_, "select t.status, o.status from user_triggers t, user_objects o "
                              "where t.trigger_name = 'EMP_T1' and o.object_name = "
                              "t.trigger_name"),
                 std::string("ENABLED|VALID"));
        // triggers do not fire
        exec(*dev_, "insert into emp values (1, 'A', 5)");
        QCOMPARE(query(*dev_, "select count(*) from emp"), std::string("1"));
        // The rollback takes the inserted row out again, so emp is left empty for later slots.
        exec(*dev_, "rollback");
    }

    void compileAndErrors() {
        exec(*dev_, "create or replace package pk2 as procedure x; end;");
        exec(*dev_, "create or replace package body pk2 as procedure x is begin null; end; end;");
        exec(*dev_, "alter package pk2 compile");
        exec(*dev_, "alter package pk2 compile body");
        // p1 here is the procedure left by replaceKeepsIdentity.
        exec(*dev_, "alter procedure p1 compile");
        // order by 1 puts PACKAGE before PACKAGE BODY; both must be VALID after the two compiles.
        QCOMPARE(query(*dev_, "select object_type, status from user_objects where object_name = "
                              "'PK2' order by 1"),
                 std::string("PACKAGE|VALID\nPACKAGE BODY|VALID"));
        QCOMPARE(query(*dev_, "select count(*) from user_errors"), std::string("0"));
        // all_errors read through sys_ also covers owners other than DEV, so none of these
        // compiles left an error row anywhere.
        QCOMPARE(query(*sys_, "select count(*) from all_errors"), std::string("0"));
        // a body without its specification cannot be valid
        exec(*dev_, "create package body orphan as end;");
        // Unlike pk2, ORPHAN has no specification, so its create succeeds but the object is stored
        // INVALID; it stays in the schema.
        QCOMPARE(query(*dev_, "select status from user_objects where object_name = 'ORPHAN'"),
                 std::string("INVALID"));
    }

    void drops() {
        exec(*dev_, "create or replace package pk3 as end;");
        exec(*dev_, "create or replace package body pk3 as end;");
        // Dropping the package takes its body and every source line with it.
        exec(*dev_, "drop package pk3");
        QCOMPARE(query(*dev_, "select count(*) from user_objects where object_name = 'PK3'"),
                 std::string("0"));
        QCOMPARE(query(*dev_, "select count(*) from user_source where name = 'PK3'"),
                 std::string("0"));
        exec(*dev_, "create or replace package pk4 as end;");
        exec(*dev_, "create or replace package body pk4 as end;");
        // drop package body removes only the body, so the PACKAGE row alone is left.
        exec(*dev_, "drop package body pk4");
        QCOMPARE(query(*dev_, "select object_type from user_objects where object_name = 'PK4'"),
                 std::string("PACKAGE"));
        exec(*dev_, "create procedure gone is begin null; end;");
        exec(*dev_, "drop procedure gone");
        QCOMPARE(query(*dev_, "select count(*) from user_source where name = 'GONE'"),
                 std::string("0"));
        // triggers go with their table
        exec(*dev_, "create table t2 (a number)");
        exec(*dev_, "create trigger t2_bi before insert on t2 for each row begin null; end;");
        // Dropping t2 removes its trigger from both user_objects and user_triggers with no
        // separate drop trigger.
        exec(*dev_, "drop table t2");
        QCOMPARE(query(*dev_, "select count(*) from user_objects where object_name = 'T2_BI'"),
                 std::string("0"));
        QCOMPARE(query(*dev_, "select count(*) from user_triggers where trigger_name = 'T2_BI'"),
                 std::string("0"));
    }

    // offset is the 0-based character position the error points at. In "drop procedure nope" the
    // fifteen characters "drop procedure " put 15 at "nope". For a statement that ends too early
    // it is the full length, 38 for "create trigger tx before insert on emp".
    void errors_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::newRow("drop missing procedure") << "drop procedure nope" << 4043 << 15;
        QTest::newRow("drop missing trigger") << "drop trigger nope" << 4080 << 13;
        // p1 exists as a procedure, yet dropping it as a function gives the same 4043 as a missing
        // object.
        QTest::newRow("drop function that is a procedure") << "drop function p1" << 4043 << 14;
        QTest::newRow("alter missing trigger") << "alter trigger nope enable" << 4080 << 14;
        // emp_t1 exists, so the 922 points at the unknown option "start" at offset 21 rather than
        // at the name.
        QTest::newRow("alter trigger bad option") << "alter trigger emp_t1 start" << 922 << 21;
        QTest::newRow("trigger on missing table")
            << "create trigger tx before insert on nope begin null; end;" << 942 << 35;
        QTest::newRow("trigger without timing")
            << "create trigger tx insert on emp begin null; end;" << 4071 << 18;
        QTest::newRow("trigger without ON")
            << "create trigger tx before insert emp begin null; end;" << 969 << 32;
        QTest::newRow("trigger without body")
            << "create trigger tx before insert on emp" << 4079 << 38;
        QTest::newRow("when on statement trigger")
            << "create trigger tx before insert on emp when (1 = 1) begin null; end;" << 4077 << 39;
        // Both the view and the table case point at offset 15, the trigger name, not at the timing
        // words.
        QTest::newRow("before trigger on a view")
            << "create trigger tx before insert on emp_v begin null; end;" << 25001 << 15;
        QTest::newRow("instead of on a table")
            << "create trigger tx instead of insert on emp begin null; end;" << 25002 << 15;
        QTest::newRow("function without return")
            << "create function f1 is begin null; end;" << 905 << 19;
        QTest::newRow("procedure without is") << "create procedure p9" << 905 << 19;
    }
    void errors() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        // Every row runs on dev_, where emp, emp_v, p1 and emp_t1 from earlier slots are present.
        auto f = failure(*dev_, sql.toStdString());
        QCOMPARE(f.code, code);
        QCOMPARE(f.offset, offset);
    }

    void privileges() {
        // other is a second user on the same file. Each statement below is refused with 1031,
        // whether it creates in its own schema or touches DEV's procedure and trigger.
        auto other = openDb(dir_.filePath("code.db"), "other", "Other_pw1");
        QCOMPARE(failure(*other, "create procedure p is begin null; end;").code, 1031);
        QCOMPARE(failure(*other, "drop procedure dev.p1").code, 1031);
        QCOMPARE(failure(*other, "alter trigger dev.emp_t1 disable").code, 1031);
        QCOMPARE(
            failure(*other, "create trigger dev.tz before insert on dev.emp begin null; end;").code,
            1031);
        // what other may not see stays hidden
        QCOMPARE(query(*other, "select count(*) from all_source where owner = 'DEV'"),
                 std::string("0"));
        // dba_source fails with 942, the code a missing table gives, not with 1031.
        QCOMPARE(failure(*other, "select * from dba_source").code, 942);
        // a failing DDL leaves nothing behind
        QCOMPARE(query(*sys_, "select count(*) from dba_objects where object_name = 'P'"),
                 std::string("0"));
    }
};

// Builds a main with a QCoreApplication and no GUI that runs the slots in declaration order.
QTEST_GUILESS_MAIN(TstEngineCode)
#include "tst_engine_code.moc"
