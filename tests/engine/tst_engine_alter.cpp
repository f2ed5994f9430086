// ALTER TABLE ADD / MODIFY / DROP COLUMN, DROP PRIMARY KEY / UNIQUE, RENAME TO, RENAME, and views
// that depend on the changed tables.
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
        for (const char* sql :
             {"drop view a_v", "drop table c", "drop table b", "drop table a"}) {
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

    // the names of a table's indexes or constraints
    std::string names(const char* kind, const char* table) {
        const std::string k = kind;
        return query(*s_, "select " + k + "_name from user_" + (k == "index" ? "indexes" : k + "s") +
                              " where table_name = '" + table + "' order by 1");
    }

    // Indexes on a dropped column go with it, and so do the constraints over it alone; a
    // constraint over further columns, or a key other tables refer to, needs CASCADE
    // CONSTRAINTS.
    void dropIndexedAndKeyColumns() {
        exec(*s_, "create table b (id number constraint b_pk primary key, x number, y number, "
                  "d varchar2(5), constraint b_xy unique (x, y), constraint b_y check (y > 0), "
                  "constraint b_xd check (x > length(d)))");
        exec(*s_, "create index b_d on b (d)");
        exec(*s_, "create index b_yd on b (y, d)");
        exec(*s_, "create index b_fn on b (upper(d))");
        exec(*s_, "create table c (pid number constraint c_fk references b (id))");
        exec(*s_, "insert into b values (1, 10, 1, 'a')");
        exec(*s_, "insert into b values (2, 10, 2, 'b')");
        exec(*s_, "insert into c values (1)");

        const auto f = failure(*s_, "alter table b drop column d");
        QCOMPARE(f.code, 12991); // B_XD is over X as well
        QCOMPARE(f.offset, 26);
        QCOMPARE(failure(*s_, "alter table b drop (x, y)").code, 12991); // B_XD again
        exec(*s_, "alter table b drop constraint b_xd");
        exec(*s_, "alter table b drop column d");
        QCOMPARE(names("index", "B"), std::string("B_PK\nB_XY"));
        QCOMPARE(failure(*s_, "alter table b drop column y").code, 12991);
        exec(*s_, "alter table b drop column y cascade constraints");
        QCOMPARE(names("constraint", "B"), std::string("B_PK"));
        QCOMPARE(names("index", "B"), std::string("B_PK"));
        exec(*s_, "insert into b values (3, 10)"); // X is no longer unique

        const auto parent = failure(*s_, "alter table b drop column id");
        QCOMPARE(parent.code, 12992);
        QCOMPARE(parent.offset, 26);
        exec(*s_, "alter table b drop column id cascade constraints");
        QCOMPARE(names("constraint", "C"), std::string());
        exec(*s_, "insert into c values (99)");
        QCOMPARE(query(*s_, "select * from b order by x"), std::string("10\n10\n10"));
        QCOMPARE(query(*s_, "select count(*) from user_indexes where table_name = 'B'"),
                 std::string("0"));
    }

    void dropKeys() {
        exec(*s_, "create table b (id number, u1 number, u2 number, constraint b_pk primary key "
                  "(id), constraint b_u unique (u1, u2))");
        exec(*s_, "create table c (pid number constraint c_fk references b (id))");
        exec(*s_, "insert into b values (1, 1, 1)");
        struct Bad {
            const char* sql;
            int code, offset;
        } bad[] = {
            {"alter table b drop primary key", 2273, 19},
            {"alter table b drop unique (u1)", 2442, 19},
            {"alter table b drop unique (u2, u1)", 2442, 19},
            {"alter table a drop unique (name)", 2442, 19},
        };
        for (const auto& b : bad) {
            const auto f = failure(*s_, b.sql);
            QCOMPARE(f.code, b.code);
            QCOMPARE(f.offset, b.offset);
        }
        // KEEP INDEX: the key goes, its index stays and still refuses duplicates
        exec(*s_, "alter table b drop unique (u1, u2) keep index");
        QCOMPARE(names("constraint", "B"), std::string("B_PK"));
        QCOMPARE(query(*s_, "select index_name, uniqueness from user_indexes where table_name = "
                            "'B' order by 1"),
                 std::string("B_PK|UNIQUE\nB_U|UNIQUE"));
        QCOMPARE(failure(*s_, "insert into b values (2, 1, 1)").code, 1);
        exec(*s_, "alter table b drop primary key cascade");
        QCOMPARE(names("constraint", "C"), std::string());
        QCOMPARE(names("index", "B"), std::string("B_U"));
        exec(*s_, "insert into b values (1, 2, 2)");
        QCOMPARE(failure(*s_, "alter table b drop primary key").code, 2441);
        // an index the key took over stays, unless DROP INDEX says otherwise
        exec(*s_, "drop table c");
        exec(*s_, "create table c (x number, y number)");
        exec(*s_, "create unique index c_x on c (x)");
        exec(*s_, "create unique index c_y on c (y)");
        exec(*s_, "alter table c add constraint c_pk primary key (x)");
        exec(*s_, "alter table c add constraint c_uk unique (y)");
        exec(*s_, "alter table c drop primary key");
        exec(*s_, "alter table c drop constraint c_uk drop index");
        QCOMPARE(names("index", "C"), std::string("C_X"));
        exec(*s_, "insert into c values (1, 1)");
        exec(*s_, "insert into c values (2, 1)");
    }

    // A type change keeps the rows where Oracle allows it with values (character types,
    // DATE to TIMESTAMP) and needs an empty column otherwise.
    void typeChanges() {
        exec(*s_, "create table b (n number, v varchar2(10), c char(3), d date, e number, l clob)");
        exec(*s_, "insert into b values (1, 'ab', 'x', to_date('2020-01-02 03:04:05', "
                  "'YYYY-MM-DD HH24:MI:SS'), null, 'lob')");
        // an empty column changes its type, and keeps text as text afterwards
        exec(*s_, "alter table b modify e varchar2(5)");
        exec(*s_, "update b set e = '007'");
        QCOMPARE(query(*s_, "select e from b"), std::string("007"));
        exec(*s_, "alter table b modify v char(4)");
        QCOMPARE(query(*s_, "select '[' || v || ']' from b"), std::string("[ab  ]"));
        exec(*s_, "alter table b modify v varchar2(6)");
        QCOMPARE(query(*s_, "select '[' || v || ']' from b where v = 'ab  '"),
                 std::string("[ab  ]"));
        exec(*s_, "alter table b modify c char(5)");
        QCOMPARE(query(*s_, "select '[' || c || ']' from b"), std::string("[x    ]"));
        exec(*s_, "alter table b modify d timestamp");
        QCOMPARE(query(*s_, "select to_char(d, 'YYYY-MM-DD HH24:MI:SS.FF3') from b"),
                 std::string("2020-01-02 03:04:05.000"));
        QCOMPARE(query(*s_, "select column_name, data_type, data_length from user_tab_columns "
                            "where table_name = 'B' and column_name in ('V', 'C', 'D', 'E') "
                            "order by column_id"),
                 std::string("V|VARCHAR2|6\nC|CHAR|5\nD|TIMESTAMP(6)|11\nE|VARCHAR2|5"));
        struct Bad {
            const char* sql;
            int code;
        } bad[] = {
            {"alter table b modify n varchar2(5)", 1439},
            {"alter table b modify d date", 1439},
            {"alter table b modify c char(2)", 1441},
            {"alter table b modify v varchar2(3)", 1441},
            {"alter table b modify n number(1, 1)", 1440},
            {"alter table b modify l varchar2(10)", 22859},
            {"alter table b modify v clob", 22858},
        };
        for (const auto& b : bad) {
            const auto f = failure(*s_, b.sql);
            QCOMPARE(f.code, b.code);
            QCOMPARE(f.offset, int(std::string(b.sql).find(' ', 21) + 1));
        }
        QCOMPARE(query(*s_, "select n, '[' || c || ']', l from b"), std::string("1|[x    ]|lob"));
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
