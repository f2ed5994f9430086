// Triggers firing: the order of BEFORE/AFTER statement and row triggers, :NEW and :OLD,
// WHEN, UPDATE OF, INSERTING/UPDATING/DELETING, disabled triggers, failures undoing the
// statement, and the common sequence-filling and audit triggers.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

// One session s_ serves every slot and runs in auto-commit mode from initTestCase onward. Each
// slot drops or deletes what it created so that the next slot starts from an empty item table.
class TstEngineTriggers : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

    // Returns the trace rows in sequence order joined by commas and then empties trace, so each
    // check sees only the rows from its own statement; for example, rows "bs" and "br:1" give
    // "bs,br:1".
    std::string log() {
        std::string out = query(*s_, "select what from trace order by n");
        exec(*s_, "delete from trace");
        std::replace(out.begin(), out.end(), '\n', ',');
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Logging on as system is why object names in the expected error texts appear as
        // SYSTEM.<name>.
        s_ = openDb(dir_.filePath("trg.db"), "system", "Change_me1", ConnectMode::Normal, true);
        exec(*s_, "create sequence trace_seq");
        exec(*s_, "create table trace (n number, what varchar2(100))");
        exec(*s_, "create table item (id number primary key, name varchar2(20) not null, "
                  "qty number, changed date)");
        // With auto-commit on, a failing statement undoes only itself, and the effects of earlier
        // statements stay committed.
        s_->setAutoCommit(true);
    }

    // Statement triggers around row triggers, BEFORE before AFTER, each row in turn.
    void order() {
        // The second character of each tag marks the kind of trigger: 'r' means a row trigger and
        // 's' means a statement trigger.
        const char* timings[][2] = {{"bs", "before insert or update or delete"},
                                    {"br", "before insert or update or delete"},
                                    {"ar", "after insert or update or delete"},
                                    {"as", "after insert or update or delete"}};
        for (const auto& [tag, timing] : timings) {
            const bool row = tag[1] == 'r';
            // For example, this builds "create or replace trigger t_br before insert or update or
            // delete on item for each row begin insert into trace values (trace_seq.nextval, 'br:'
            // || nvl(:new.id, :old.id)); end;". The nvl falls back to :old.id on delete, where
            // :new.id is null.
            exec(*s_, std::string("create or replace trigger t_") + tag + " " + timing +
                          " on item " + (row ? "for each row " : "") +
                          "begin insert into trace values (trace_seq.nextval, '" + tag +
                          (row ? ":' || nvl(:new.id, :old.id)" : "'") + "); end;");
        }
        // One statement inserts ids 1 and 2, so both row triggers fire for each row inside a
        // single pair of statement triggers.
        exec(*s_, "insert into item (id, name) select level, 'x' || level from dual "
                  "connect by level <= 2");
        QCOMPARE(log(), std::string("bs,br:1,ar:1,br:2,ar:2,as"));
        exec(*s_, "delete from item where id = 2");
        QCOMPARE(log(), std::string("bs,br:2,ar:2,as"));
        // statement triggers fire for no rows at all
        exec(*s_, "update item set qty = 1 where id = 99");
        QCOMPARE(log(), std::string("bs,as"));
        exec(*s_, "alter trigger t_br disable");
        exec(*s_, "update item set qty = 1");
        // With t_br disabled and id 2 deleted above, only ar:1 remains between bs and as.
        QCOMPARE(log(), std::string("bs,ar:1,as"));
        for (const char* t : {"t_bs", "t_br", "t_ar", "t_as"})
            exec(*s_, std::string("drop trigger ") + t);
        exec(*s_, "delete from item");
    }

    // :NEW set in a BEFORE row trigger is what is written; :OLD is the row before.
    void newAndOld() {
        exec(*s_, "create sequence item_seq");
        // Fills a null id from item_seq, uppercases the name and stamps changed, and all of this
        // happens before the row is written.
        exec(*s_, "create or replace trigger item_bi before insert on item for each row\n"
                  "begin\n  if :new.id is null then\n    select item_seq.nextval into :new.id "
                  "from dual;\n  end if;\n  :new.name := upper(:new.name);\n"
                  "  :new.changed := date '2020-01-02';\nend;");
        // The REFERENCING clause renames :old and :new to :o and :n, so WHEN uses the bare n. The
        // trigger fires only when qty is among the updated columns and the new qty is below zero.
        exec(*s_, "create or replace trigger item_bu before update of qty on item "
                  "referencing old as o new as n for each row when (n.qty < 0)\n"
                  "begin\n  :n.qty := :o.qty;\nend;");
        exec(*s_, "create table item_hist (id number, old_qty number, new_qty number, "
                  "op varchar2(1))");
        // AFTER row trigger that records each change with its operation letter, using the
        // INSERTING and UPDATING predicates and falling back to D.
        exec(*s_, "create or replace trigger item_audit after insert or update or delete on item "
                  "for each row\ndeclare op varchar2(1);\nbegin\n"
                  "  op := case when inserting then 'I' when updating then 'U' else 'D' end;\n"
                  "  insert into item_hist values (nvl(:new.id, :old.id), :old.qty, :new.qty, "
                  "op);\nend;");
        // Leaving id null makes item_bi take item_seq's first value, 1.
        exec(*s_, "insert into item (name, qty) values ('bolt', 5)");
        exec(*s_, "insert into item (id, name, qty) values (10, 'nut', 7)");
        QCOMPARE(query(*s_, "select id, name, qty, changed from item order by id"),
                 std::string("1|BOLT|5|2020-01-02 00:00:00\n10|NUT|7|2020-01-02 00:00:00"));
        // item_bu puts the old qty back, and item_audit then sees :new.qty as 5 and not -1.
        exec(*s_, "update item set qty = -1 where id = 1");   // WHEN holds: kept at 5
        exec(*s_, "update item set qty = 9 where id = 10");   // WHEN fails: 9
        // item_audit has no OF clause, so it still logs this update as 1|5|5|U.
        exec(*s_, "update item set name = 'x' where id = 1"); // not OF qty: no trigger
        QCOMPARE(query(*s_, "select id, qty from item order by id"), std::string("1|5\n10|9"));
        exec(*s_, "delete from item where id = 10");
        // A value of -9 marks null: there is no :old on insert and no :new on delete. The two
        // 1|5|5|U rows come from the qty update that item_bu reverted and from the name update.
        QCOMPARE(query(*s_, "select id, nvl(old_qty, -9), nvl(new_qty, -9), op from item_hist "
                            "order by rowid"),
                 std::string("1|-9|5|I\n10|-9|7|I\n1|5|5|U\n10|7|9|U\n1|5|5|U\n10|9|-9|D"));
        exec(*s_, "drop trigger item_audit");
        exec(*s_, "drop trigger item_bu");
        exec(*s_, "drop trigger item_bi");
        exec(*s_, "delete from item");
    }

    // A failing trigger fails its statement and undoes all of it, with the trigger named.
    void failureUndoesStatement() {
        // Row 1 is inserted before item_guard exists.
        exec(*s_, "insert into item (id, name, qty) values (1, 'a', 1)");
        exec(*s_, "create or replace trigger item_guard before update on item for each row\n"
                  "begin\n  if :new.qty > 100 then\n"
                  "    raise_application_error(-20077, 'too many');\n  end if;\n"
                  "  insert into trace values (0, 'guard');\nend;");
        // qty 200 passes because item_guard is a BEFORE UPDATE trigger and does not fire on
        // insert.
        exec(*s_, "insert into item (id, name, qty) values (2, 'b', 200)");
        // Row 1 would become 100, which passes and logs guard, while row 2 becomes 20000 and
        // raises. Whichever row is processed first, the whole update is undone.
        const Failure f = failure(*s_, "update item set qty = qty * 100");
        QCOMPARE(f.code, 20077);
        QCOMPARE(QString::fromStdString(f.text),
                 QString("ORA-20077: too many\nORA-06512: at \"SYSTEM.ITEM_GUARD\", line 3\n"
                         "ORA-04088: error during execution of trigger 'SYSTEM.ITEM_GUARD'"));
        QCOMPARE(query(*s_, "select id, qty from item order by id"), std::string("1|1\n2|200"));
        // The guard row that the trigger inserted for row 1, if any, is undone together with the
        // update.
        QCOMPARE(query(*s_, "select count(*) from trace"), std::string("0"));
        exec(*s_, "drop trigger item_guard");
        exec(*s_, "delete from item");
    }

    // A trigger with errors is created INVALID, and DML on its table fails.
    void invalidTrigger() {
        // Error 24344 means the trigger was still created, but with compilation errors.
        QCOMPARE(failure(*s_, "create or replace trigger item_bad before insert on item "
                              "for each row\nbegin\n  :new.nope := 1;\nend;")
                     .code,
                 24344);
        QCOMPARE(query(*s_, "select line, text from user_errors where name = 'ITEM_BAD' "
                            "order by sequence"),
                 std::string("2|PLS-00049: bad bind variable 'NEW.NOPE'"));
        QCOMPARE(failure(*s_, "insert into item (id, name) values (5, 'z')").code, 4098);
        // Once disabled, the invalid trigger no longer blocks DML on item.
        exec(*s_, "alter trigger item_bad disable");
        exec(*s_, "insert into item (id, name) values (5, 'z')");
        exec(*s_, "drop trigger item_bad");
        exec(*s_, "delete from item");
    }

    // INSTEAD OF triggers take DML on a join view row by row; without one the view refuses it.
    void insteadOf() {
        exec(*s_, "create table dept2 (id number primary key, name varchar2(20))");
        exec(*s_, "create table emp2 (id number primary key, name varchar2(20), dept_id number)");
        exec(*s_, "insert into dept2 values (10, 'SALES')");
        exec(*s_, "insert into dept2 values (20, 'IT')");
        exec(*s_, "create view emp_dept as select e.id, e.name, d.name dept from emp2 e, dept2 d "
                  "where e.dept_id = d.id");
        // Without an INSTEAD OF trigger the join view rejects the insert with 1779.
        QCOMPARE(failure(*s_, "insert into emp_dept values (1, 'ann', 'SALES')").code, 1779);
        // emp_dept_ins and emp_dept_del omit FOR EACH ROW, yet the row counts below show them
        // firing once per row.
        exec(*s_, "create or replace trigger emp_dept_ins instead of insert on emp_dept\n"
                  "declare\n  d number;\nbegin\n"
                  "  select id into d from dept2 where name = :new.dept;\n"
                  "  insert into emp2 values (:new.id, :new.name, d);\nend;");
        exec(*s_, "create or replace trigger emp_dept_upd instead of update on emp_dept "
                  "for each row\nbegin\n"
                  "  update emp2 set name = :new.name, dept_id = (select id from dept2 where "
                  "name = :new.dept) where id = :old.id;\nend;");
        exec(*s_, "create or replace trigger emp_dept_del instead of delete on emp_dept\n"
                  "begin\n  delete from emp2 where id = :old.id;\nend;");
        QCOMPARE(exec(*s_, "insert into emp_dept values (1, 'ann', 'SALES')"), std::int64_t(1));
        // The column list is in a different order from the view's columns, and the values still
        // reach :new by name.
        QCOMPARE(exec(*s_, "insert into emp_dept (dept, id, name) select 'IT', level + 1, "
                           "'e' || level from dual connect by level <= 2"),
                 std::int64_t(2));
        QCOMPARE(query(*s_, "select id, name, dept_id from emp2 order by id"),
                 std::string("1|ann|10\n2|e1|20\n3|e2|20"));
        // The statement reports the two matching view rows as updated, even though the writes go
        // to emp2 through the trigger.
        QCOMPARE(exec(*s_, "update emp_dept set name = upper(name), dept = 'SALES' "
                           "where dept = 'IT'"),
                 std::int64_t(2));
        QCOMPARE(query(*s_, "select id, name, dept from emp_dept order by id"),
                 std::string("1|ann|SALES\n2|E1|SALES\n3|E2|SALES"));
        QCOMPARE(exec(*s_, "delete from emp_dept where id > 1"), std::int64_t(2));
        QCOMPARE(query(*s_, "select count(*) from emp2"), std::string("1"));
        // a failing trigger undoes the statement's earlier rows
        QCOMPARE(failure(*s_, "insert into emp_dept select id + 5, name, dept from emp_dept "
                              "union all select 9, 'x', 'NOPE' from dual")
                     .code,
                 1403);
        QCOMPARE(query(*s_, "select count(*) from emp2"), std::string("1"));
        // a disabled trigger leaves the view's own rules
        exec(*s_, "alter trigger emp_dept_upd disable");
        // With the update trigger disabled, the view rejects the update as it did before any
        // trigger existed.
        QCOMPARE(failure(*s_, "update emp_dept set name = 'x'").code, 1779);
        exec(*s_, "drop view emp_dept");
        exec(*s_, "drop table emp2");
        exec(*s_, "drop table dept2");
    }

    // Row triggers may not read or change their own table while its statement changes it,
    // except those of a single-row INSERT ... VALUES; statement triggers may.
    void mutatingTable_data() {
        // Each data row supplies a trigger spec, the DML statement to run and the expected error
        // code, where 0 means the statement succeeds.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("code");
        const char* reads = "declare n number;\nbegin\n  select count(*) into n from mut;\nend;";
        auto row = [&](const char* name, const std::string& trigger, const char* statement,
                       int code) {
            QTest::newRow(name) << QString::fromStdString(trigger) << QString(statement) << code;
        };
        row("row trigger reads, update",
            std::string("after update on mut for each row\n") + reads, "update mut set v = 1", 4091);
        row("row trigger reads, delete",
            std::string("before delete on mut for each row\n") + reads, "delete from mut", 4091);
        // A single-row INSERT ... VALUES is the one case where a row trigger may read its own
        // table.
        row("single-row insert values",
            std::string("after insert on mut for each row\n") + reads,
            "insert into mut values (9, 9)", 0);
        // An INSERT ... SELECT still counts as mutating, even when it yields only one row.
        row("insert select of one row",
            std::string("after insert on mut for each row\n") + reads,
            "insert into mut select 9, 9 from dual", 4091);
        row("statement trigger", std::string("after update on mut\n") + reads,
            "update mut set v = 1", 0);
        // This row trigger writes to its own table instead of reading it, and that is rejected the
        // same way.
        row("row trigger writes",
            "before update on mut for each row\nbegin\n  null;\n  delete from mut where id = 0;\n"
            "end;",
            "update mut set v = 2", 4091);
    }
    void mutatingTable() {
        QFETCH(QString, trigger);
        QFETCH(QString, statement);
        QFETCH(int, code);
        // Each data row builds a fresh two-row mut table, so the cases do not affect one another.
        exec(*s_, "create table mut (id number, v number)");
        exec(*s_, "insert into mut values (1, 1)");
        exec(*s_, "insert into mut values (2, 2)");
        exec(*s_, "create or replace trigger mut_t " + trigger.toStdString());
        const Failure f = failure(*s_, statement.toStdString());
        // The drop comes before the checks, because a failing QCOMPARE returns from the slot and
        // would otherwise leave mut behind for the next data row.
        exec(*s_, "drop table mut");
        QCOMPARE(f.code, code);
        // rfind(..., 0) == 0 tests for a prefix, since the line number after "line " is not
        // checked, and the 04088 line only has to appear somewhere in the text.
        if (code == 4091)
            QVERIFY2(f.text.rfind("ORA-04091: table SYSTEM.MUT is mutating, trigger/function may "
                                  "not see it\nORA-06512: at \"SYSTEM.MUT_T\", line ",
                                  0) == 0 &&
                         f.text.find("ORA-04088: error during execution of trigger "
                                     "'SYSTEM.MUT_T'") != std::string::npos,
                     f.text.c_str());
    }

    // DDL triggers see the event and the object; a BEFORE trigger that fails stops the DDL.
    void ddlTriggers() {
        exec(*s_, "create table ddl_log (ev varchar2(30), typ varchar2(30), own varchar2(30), "
                  "nam varchar2(30), who varchar2(30))");
        // log_ddl does not record its own creation, but it does record no_drop's creation on the
        // next line.
        exec(*s_, "create or replace trigger log_ddl after create or drop on schema\nbegin\n"
                  "  insert into ddl_log values (ora_sysevent, ora_dict_obj_type, "
                  "ora_dict_obj_owner, ora_dict_obj_name, ora_login_user);\nend;");
        exec(*s_, "create or replace trigger no_drop before drop on schema\nbegin\n"
                  "  if ora_dict_obj_name = 'KEEP_ME' then\n"
                  "    raise_application_error(-20001, 'kept');\n  end if;\nend;");
        exec(*s_, "create table tmp_x (a number)");
        // A package spec without a body is enough to produce a CREATE PACKAGE event.
        exec(*s_, "create or replace package body_less is x number; end;");
        exec(*s_, "drop table tmp_x");
        exec(*s_, "create table keep_me (a number)");
        // The BEFORE trigger raises, so the table is not dropped and the AFTER trigger logs no
        // DROP for keep_me.
        const Failure f = failure(*s_, "drop table keep_me");
        QCOMPARE(f.code, 20001);
        QCOMPARE(query(*s_, "select count(*) from keep_me"), std::string("0"));
        // Trigger rows are left out here and checked separately below.
        QCOMPARE(query(*s_, "select ev, typ, own, nam, who from ddl_log where typ <> 'TRIGGER' "
                            "order by rowid"),
                 std::string("CREATE|TABLE|SYSTEM|TMP_X|SYSTEM\n"
                             "CREATE|PACKAGE|SYSTEM|BODY_LESS|SYSTEM\n"
                             "DROP|TABLE|SYSTEM|TMP_X|SYSTEM\n"
                             "CREATE|TABLE|SYSTEM|KEEP_ME|SYSTEM"));
        // a trigger's own creation is not logged by it, a later one's is
        QCOMPARE(query(*s_, "select nam from ddl_log where typ = 'TRIGGER'"),
                 std::string("NO_DROP"));
        exec(*s_, "drop trigger no_drop");
        exec(*s_, "drop trigger log_ddl");
        exec(*s_, "drop table keep_me");
        exec(*s_, "drop package body_less");
        exec(*s_, "drop table ddl_log");
    }

    // LOGON triggers run for each new session, SERVERERROR ones for errors reaching the caller.
    void systemEventTriggers() {
        exec(*s_, "create table ev_log (what varchar2(40))");
        exec(*s_, "create or replace trigger on_logon after logon on database\nbegin\n"
                  "  insert into ev_log values ('logon ' || ora_login_user);\nend;");
        exec(*s_, "create or replace trigger on_error after servererror on database\nbegin\n"
                  "  insert into ev_log values ('error ' || ora_server_error(1));\nend;");
        exec(*s_, "create or replace trigger on_logoff before logoff on schema\nbegin\n"
                  "  insert into ev_log values ('logoff');\nend;");
        {
            // Opening a new session fires on_logon, which logs "logon SYSTEM"; s_ logged on before
            // the trigger existed and logs nothing.
            auto other = openDb(dir_.filePath("trg.db"), "system", "Change_me1");
            // Error 942 reaches the caller, so on_error records "error 942".
            QCOMPARE(failure(*other, "select * from no_such_table").code, 942);
            // an error inside a block that the block handles is no server error
            exec(*other, "begin execute immediate 'drop table no_such_table'; "
                         "exception when others then null; end;");
        }
        // There is no second error row because the block handled its own error, and logoff was
        // written when other went out of scope.
        QCOMPARE(query(*s_, "select what from ev_log order by rowid"),
                 std::string("logon SYSTEM\nerror 942\nlogoff"));
        exec(*s_, "drop trigger on_logon");
        exec(*s_, "drop trigger on_error");
        exec(*s_, "drop trigger on_logoff");
        exec(*s_, "drop table ev_log");
    }
};

QTEST_APPLESS_MAIN(TstEngineTriggers)
#include "tst_engine_triggers.moc"
