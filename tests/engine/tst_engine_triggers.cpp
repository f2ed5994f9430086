// Triggers firing: the order of BEFORE/AFTER statement and row triggers, :NEW and :OLD,
// WHEN, UPDATE OF, INSERTING/UPDATING/DELETING, disabled triggers, failures undoing the
// statement, and the common sequence-filling and audit triggers.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineTriggers : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

    std::string log() {
        std::string out = query(*s_, "select what from trace order by n");
        exec(*s_, "delete from trace");
        std::replace(out.begin(), out.end(), '\n', ',');
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        s_ = openDb(dir_.filePath("trg.db"), "system", "Change_me1", ConnectMode::Normal, true);
        exec(*s_, "create sequence trace_seq");
        exec(*s_, "create table trace (n number, what varchar2(100))");
        exec(*s_, "create table item (id number primary key, name varchar2(20) not null, "
                  "qty number, changed date)");
        s_->setAutoCommit(true);
    }

    // Statement triggers around row triggers, BEFORE before AFTER, each row in turn.
    void order() {
        const char* timings[][2] = {{"bs", "before insert or update or delete"},
                                    {"br", "before insert or update or delete"},
                                    {"ar", "after insert or update or delete"},
                                    {"as", "after insert or update or delete"}};
        for (const auto& [tag, timing] : timings) {
            const bool row = tag[1] == 'r';
            exec(*s_, std::string("create or replace trigger t_") + tag + " " + timing +
                          " on item " + (row ? "for each row " : "") +
                          "begin insert into trace values (trace_seq.nextval, '" + tag +
                          (row ? ":' || nvl(:new.id, :old.id)" : "'") + "); end;");
        }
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
        QCOMPARE(log(), std::string("bs,ar:1,as"));
        for (const char* t : {"t_bs", "t_br", "t_ar", "t_as"})
            exec(*s_, std::string("drop trigger ") + t);
        exec(*s_, "delete from item");
    }

    // :NEW set in a BEFORE row trigger is what is written; :OLD is the row before.
    void newAndOld() {
        exec(*s_, "create sequence item_seq");
        exec(*s_, "create or replace trigger item_bi before insert on item for each row\n"
                  "begin\n  if :new.id is null then\n    select item_seq.nextval into :new.id "
                  "from dual;\n  end if;\n  :new.name := upper(:new.name);\n"
                  "  :new.changed := date '2020-01-02';\nend;");
        exec(*s_, "create or replace trigger item_bu before update of qty on item "
                  "referencing old as o new as n for each row when (n.qty < 0)\n"
                  "begin\n  :n.qty := :o.qty;\nend;");
        exec(*s_, "create table item_hist (id number, old_qty number, new_qty number, "
                  "op varchar2(1))");
        exec(*s_, "create or replace trigger item_audit after insert or update or delete on item "
                  "for each row\ndeclare op varchar2(1);\nbegin\n"
                  "  op := case when inserting then 'I' when updating then 'U' else 'D' end;\n"
                  "  insert into item_hist values (nvl(:new.id, :old.id), :old.qty, :new.qty, "
                  "op);\nend;");
        exec(*s_, "insert into item (name, qty) values ('bolt', 5)");
        exec(*s_, "insert into item (id, name, qty) values (10, 'nut', 7)");
        QCOMPARE(query(*s_, "select id, name, qty, changed from item order by id"),
                 std::string("1|BOLT|5|2020-01-02 00:00:00\n10|NUT|7|2020-01-02 00:00:00"));
        exec(*s_, "update item set qty = -1 where id = 1");   // WHEN holds: kept at 5
        exec(*s_, "update item set qty = 9 where id = 10");   // WHEN fails: 9
        exec(*s_, "update item set name = 'x' where id = 1"); // not OF qty: no trigger
        QCOMPARE(query(*s_, "select id, qty from item order by id"), std::string("1|5\n10|9"));
        exec(*s_, "delete from item where id = 10");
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
        exec(*s_, "insert into item (id, name, qty) values (1, 'a', 1)");
        exec(*s_, "create or replace trigger item_guard before update on item for each row\n"
                  "begin\n  if :new.qty > 100 then\n"
                  "    raise_application_error(-20077, 'too many');\n  end if;\n"
                  "  insert into trace values (0, 'guard');\nend;");
        exec(*s_, "insert into item (id, name, qty) values (2, 'b', 200)");
        const Failure f = failure(*s_, "update item set qty = qty * 100");
        QCOMPARE(f.code, 20077);
        QCOMPARE(QString::fromStdString(f.text),
                 QString("ORA-20077: too many\nORA-06512: at \"SYSTEM.ITEM_GUARD\", line 3\n"
                         "ORA-04088: error during execution of trigger 'SYSTEM.ITEM_GUARD'"));
        QCOMPARE(query(*s_, "select id, qty from item order by id"), std::string("1|1\n2|200"));
        QCOMPARE(query(*s_, "select count(*) from trace"), std::string("0"));
        exec(*s_, "drop trigger item_guard");
        exec(*s_, "delete from item");
    }

    // A trigger with errors is created INVALID, and DML on its table fails.
    void invalidTrigger() {
        QCOMPARE(failure(*s_, "create or replace trigger item_bad before insert on item "
                              "for each row\nbegin\n  :new.nope := 1;\nend;")
                     .code,
                 24344);
        QCOMPARE(query(*s_, "select line, text from user_errors where name = 'ITEM_BAD' "
                            "order by sequence"),
                 std::string("2|PLS-00049: bad bind variable 'NEW.NOPE'"));
        QCOMPARE(failure(*s_, "insert into item (id, name) values (5, 'z')").code, 4098);
        exec(*s_, "alter trigger item_bad disable");
        exec(*s_, "insert into item (id, name) values (5, 'z')");
        exec(*s_, "drop trigger item_bad");
        exec(*s_, "delete from item");
    }
};

QTEST_APPLESS_MAIN(TstEngineTriggers)
#include "tst_engine_triggers.moc"
