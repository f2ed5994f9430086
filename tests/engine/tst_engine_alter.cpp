// ALTER TABLE ADD / DROP COLUMN / RENAME TO, RENAME, and views that depend on the changed tables.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineAlter : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

    std::string status(const std::string& name) {
        return query(*s_, "select status from user_objects where object_name = '" + name + "'");
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        if (!s_)
            s_ = openDb(dir_.filePath("alter.db"), "system", "Change_me1", ConnectMode::Normal,
                        true);
        exec(*s_, "create table a (id number primary key, name varchar2(10), note varchar2(20))");
        exec(*s_, "insert into a values (1, 'x', 'n1')");
        exec(*s_, "create view a_v as select id, note from a");
        s_->commit();
    }
    void cleanup() {
        for (const char* sql : {"drop view a_v", "drop table b", "drop table a"}) {
            try {
                exec(*s_, sql);
            } catch (const OraError&) {
            }
        }
    }

    void addColumns() {
        exec(*s_, "alter table a add (qty number(5,2) default 1.5, born date)");
        exec(*s_, "alter table a add extra varchar2(3)");
        QCOMPARE(query(*s_, "select id, qty, born, extra from a"),
                 std::string("1|1.5|<null>|<null>"));
        QCOMPARE(query(*s_, "select column_id, column_name, data_type, data_precision, "
                            "data_scale, nullable from user_tab_columns where table_name = 'A' "
                            "and column_id > 3 order by column_id"),
                 std::string("4|QTY|NUMBER|5|2|Y\n5|BORN|DATE|<null>|<null>|Y\n6|EXTRA|"
                             "VARCHAR2|<null>|<null>|Y"));
        exec(*s_, "insert into a (id, name) values (2, 'y')");
        QCOMPARE(query(*s_, "select qty from a where id = 2"), std::string("1.5"));
        QCOMPARE(failure(*s_, "insert into a (id, extra) values (3, 'long')").code, 12899);
        s_->rollback();
    }

    void notNullColumns() {
        // added to rows that take the default, under the name given
        exec(*s_, "alter table a add (qty number default 0 constraint a_qty_nn not null)");
        exec(*s_, "alter table a add (flag char(1) default 'Y' not null)");
        QCOMPARE(query(*s_, "select qty, flag from a"), std::string("0|Y"));
        QCOMPARE(query(*s_, "select column_name, nullable from user_tab_columns where table_name "
                            "= 'A' and column_id > 3 order by column_id"),
                 std::string("QTY|N\nFLAG|N"));
        QCOMPARE(query(*s_, "select constraint_name, generated from user_constraints where "
                            "table_name = 'A' and search_condition = '\"QTY\" IS NOT NULL'"),
                 std::string("A_QTY_NN|USER NAME"));
        QCOMPARE(failure(*s_, "insert into a (id, qty) values (2, null)").code, 1400);
        // and by MODIFY, named
        exec(*s_, "alter table a modify (name constraint a_name_nn not null)");
        QCOMPARE(query(*s_, "select count(*) from user_constraints where constraint_name = "
                            "'A_NAME_NN'"),
                 std::string("1"));
        QCOMPARE(failure(*s_, "alter table a modify (note constraint a_name_nn not null)").code,
                 2264);
        // an empty table takes a NOT NULL column without a default
        exec(*s_, "create table b (x number)");
        exec(*s_, "alter table b add (y number not null)");
        QCOMPARE(query(*s_, "select nullable from user_tab_columns where table_name = 'B' and "
                            "column_name = 'Y'"),
                 std::string("N"));
    }

    void modifyColumns() {
        exec(*s_, "alter table a modify (name varchar2(30) default 'anon', note varchar2(2))");
        QCOMPARE(failure(*s_, "alter table a modify note varchar2(1)").code, 1441);
        exec(*s_, "alter table a add (amount number(5,2))");
        exec(*s_, "alter table a modify amount number(7,2)");
        exec(*s_, "update a set amount = 1.25");
        QCOMPARE(failure(*s_, "alter table a modify amount number(7,1)").code, 1440);
        QCOMPARE(failure(*s_, "alter table a modify amount varchar2(5)").code, 1439);
        QCOMPARE(query(*s_, "select column_name, data_type, data_length, data_precision, "
                            "data_scale, data_default from user_tab_columns where table_name = "
                            "'A' and column_id > 1 order by column_id"),
                 std::string("NAME|VARCHAR2|30|<null>|<null>|'anon'\nNOTE|VARCHAR2|2|<null>|<null>|"
                             "<null>\nAMOUNT|NUMBER|22|7|2|<null>"));
        exec(*s_, "insert into a (id) values (2)");
        QCOMPARE(query(*s_, "select name from a where id = 2"), std::string("anon"));
        QCOMPARE(failure(*s_, "insert into a (id, note) values (3, 'abc')").code, 12899);
        exec(*s_, "alter table a modify (name default null)");
        exec(*s_, "insert into a (id) values (4)");
        QCOMPARE(query(*s_, "select nvl(name, '-') from a where id = 4"), std::string("-"));
        // row 4 has no name
        QCOMPARE(failure(*s_, "alter table a modify name not null").code, 2296);
    }

    void dropConstraints() {
        exec(*s_, "create table b (id number constraint b_fk references a(id), qty number "
                  "constraint b_qty check "
                  "(qty > 0 and ')(' is not null), n number check (n < 10))");
        QCOMPARE(failure(*s_, "insert into b values (1, -1, 1)").code, 2290);
        QCOMPARE(failure(*s_, "insert into b values (5, 1, 1)").code, 2291);
        // names given in column clauses are kept
        QCOMPARE(query(*s_, "select constraint_name from user_constraints where table_name = 'B' "
                            "and constraint_name like 'B!_%' escape '!' order by 1"),
                 std::string("B_FK\nB_QTY"));
        exec(*s_, "alter table b drop constraint b_qty");
        exec(*s_, "alter table b drop constraint b_fk");
        exec(*s_, "insert into b values (5, -1, 1)");
        QCOMPARE(failure(*s_, "insert into b values (5, 1, 11)").code, 2290);
        QCOMPARE(query(*s_, "select count(*) from user_constraints where table_name = 'B'"),
                 std::string("1"));
        QCOMPARE(failure(*s_, "alter table b drop constraint nope").code, 2443);
        s_->rollback();
    }

    void dropColumns() {
        exec(*s_, "alter table a drop column name");
        QCOMPARE(query(*s_, "select * from a"), std::string("1|n1"));
        QCOMPARE(query(*s_, "select column_id || column_name from user_tab_columns where "
                            "table_name = 'A' order by column_id"),
                 std::string("1ID\n2NOTE"));
        // the change invalidates the view; it still compiles, so using it makes it valid
        QCOMPARE(status("A_V"), std::string("INVALID"));
        QCOMPARE(query(*s_, "select note from a_v"), std::string("n1"));
        QCOMPARE(status("A_V"), std::string("VALID"));
        exec(*s_, "alter table a drop (note)");
        QCOMPARE(status("A_V"), std::string("INVALID"));
        QCOMPARE(failure(*s_, "select * from a_v").code, 4063);
    }

    void renames() {
        exec(*s_, "alter table a rename to b");
        QCOMPARE(status("A_V"), std::string("INVALID"));
        QCOMPARE(query(*s_, "select count(*) from b"), std::string("1"));
        QCOMPARE(failure(*s_, "select * from a").code, 942);
        exec(*s_, "rename b to a");
        QCOMPARE(query(*s_, "select note from a_v"), std::string("n1"));
        QCOMPARE(status("A_V"), std::string("VALID"));
    }

    void dropTableInvalidatesViews() {
        exec(*s_, "drop table a");
        QCOMPARE(status("A_V"), std::string("INVALID"));
    }

    void errors_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::newRow("add existing column") << "alter table a add (name number)" << 1430 << 19;
        QTest::newRow("drop unknown column") << "alter table a drop column nope" << 904 << 26;
        QTest::newRow("drop key column") << "alter table a drop column id" << 3001 << 26;
        QTest::newRow("drop all columns") << "alter table a drop (id, name, note)" << 12983 << 20;
        QTest::newRow("rename onto a taken name") << "alter table a rename to a_v" << 955 << 24;
        QTest::newRow("rename missing table") << "rename nope to other" << 942 << 7;
        QTest::newRow("alter missing table") << "alter table nope add (x number)" << 942 << 12;
        QTest::newRow("modify unknown column") << "alter table a modify (nope number)" << 904 << 22;
        QTest::newRow("add not null without default to rows")
            << "alter table a add (z number not null)" << 1758 << 19;
    }
    void errors() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        auto f = failure(*s_, sql.toStdString());
        QCOMPARE(f.code, code);
        QCOMPARE(f.offset, offset);
        // nothing changed
        QCOMPARE(query(*s_, "select * from a"), std::string("1|x|n1"));
        QCOMPARE(status("A_V"), std::string("VALID"));
    }
};

QTEST_GUILESS_MAIN(TstEngineAlter)
#include "tst_engine_alter.moc"
