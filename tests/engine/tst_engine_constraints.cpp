// Constraints switched off and on: ALTER TABLE ADD / DROP / ENABLE / DISABLE CONSTRAINT,
// EXCEPTIONS INTO, MODIFY NULL / NOT NULL, and enforcement only while a constraint is enabled.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineConstraints : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

    std::string state(const std::string& name) {
        return query(*s_, "select status, validated from user_constraints where "
                          "constraint_name = '" +
                              name + "'");
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        s_ = openDb(dir_.filePath("cons.db"), "system", "Change_me1", ConnectMode::Normal, true);
        exec(*s_, "create table exceptions (row_id rowid, owner varchar2(30), table_name "
                  "varchar2(30), constraint varchar2(30))");
    }
    void init() {
        exec(*s_, "create table p (id number constraint p_pk primary key, name varchar2(10))");
        exec(*s_, "create table c (id number constraint c_pk primary key, qty number constraint "
                  "c_qty check (qty > 0), pid number constraint c_fk references p(id))");
        exec(*s_, "insert into p values (1, 'one')");
        exec(*s_, "insert into c values (1, 5, 1)");
        s_->commit();
    }
    void cleanup() {
        s_->rollback();
        for (const char* t : {"c", "p", "n"})
            try {
                exec(*s_, std::string("drop table ") + t + " cascade constraints");
            } catch (const OraError&) {
            }
        exec(*s_, "delete from exceptions");
        s_->commit();
    }

    void checkOffAndOn() {
        exec(*s_, "alter table c disable constraint c_qty");
        QCOMPARE(state("C_QTY"), std::string("DISABLED|NOT VALIDATED"));
        exec(*s_, "insert into c values (2, -1, null)");
        s_->commit();
        const std::string sql = "alter table c enable constraint c_qty";
        Failure f = failure(*s_, sql);
        QCOMPARE(f.code, 2293);
        QCOMPARE(f.text, std::string("ORA-02293: cannot validate (SYSTEM.C_QTY) - check "
                                     "constraint violated"));
        QCOMPARE(state("C_QTY"), std::string("DISABLED|NOT VALIDATED"));
        // NOVALIDATE leaves the rows there and guards new ones
        exec(*s_, "alter table c enable novalidate constraint c_qty");
        QCOMPARE(state("C_QTY"), std::string("ENABLED|NOT VALIDATED"));
        QCOMPARE(failure(*s_, "insert into c values (3, -2, null)").code, 2290);
        exec(*s_, "delete from c where qty < 0");
        exec(*s_, "alter table c enable constraint c_qty");
        QCOMPARE(state("C_QTY"), std::string("ENABLED|VALIDATED"));
        exec(*s_, "alter table c disable validate constraint c_qty");
        QCOMPARE(state("C_QTY"), std::string("DISABLED|VALIDATED"));
    }

    void primaryKeyWithExceptions() {
        exec(*s_, "alter table c disable constraint c_pk");
        QCOMPARE(state("C_PK"), std::string("DISABLED|NOT VALIDATED"));
        exec(*s_, "insert into c values (1, 6, 1)");
        exec(*s_, "insert into c values (2, 7, 1)");
        exec(*s_, "insert into c values (null, 8, 1)");
        s_->commit();
        Failure f = failure(*s_, "alter table c enable constraint c_pk exceptions into exceptions");
        QCOMPARE(f.code, 2437);
        QCOMPARE(f.text, std::string("ORA-02437: cannot validate (SYSTEM.C_PK) - primary key "
                                     "violated"));
        s_->rollback();
        // the offending rows are recorded and stay recorded
        QCOMPARE(query(*s_, "select c.qty, e.owner, e.table_name, e.constraint from exceptions e, "
                            "c where c.rowid = e.row_id order by c.qty"),
                 std::string("5|SYSTEM|C|C_PK\n6|SYSTEM|C|C_PK\n8|SYSTEM|C|C_PK"));
        exec(*s_, "delete from c where rowid in (select row_id from exceptions) and qty > 5");
        exec(*s_, "alter table c enable constraint c_pk");
        QCOMPARE(state("C_PK"), std::string("ENABLED|VALIDATED"));
        Failure dup = failure(*s_, "insert into c values (2, 1, 1)");
        QCOMPARE(dup.code, 1);
        QCOMPARE(dup.text, std::string("ORA-00001: unique constraint (SYSTEM.C_PK) violated"));
    }

    void foreignKeysFollowTheirParent() {
        Failure f = failure(*s_, "alter table p disable constraint p_pk");
        QCOMPARE(f.code, 2297);
        exec(*s_, "alter table p disable constraint p_pk cascade");
        QCOMPARE(state("P_PK") + " " + state("C_FK"),
                 std::string("DISABLED|NOT VALIDATED DISABLED|NOT VALIDATED"));
        exec(*s_, "insert into c values (2, 1, 99)");
        exec(*s_, "insert into p values (1, 'dup')");
        s_->commit();
        QCOMPARE(failure(*s_, "alter table p enable constraint p_pk").code, 2437);
        exec(*s_, "delete from p where name = 'dup'");
        exec(*s_, "alter table p enable constraint p_pk");
        Failure fk =
            failure(*s_, "alter table c enable constraint c_fk exceptions into exceptions");
        QCOMPARE(fk.code, 2298);
        QCOMPARE(query(*s_, "select count(*) from exceptions where constraint = 'C_FK'"),
                 std::string("1"));
        exec(*s_, "update c set pid = null where pid = 99");
        exec(*s_, "alter table c enable constraint c_fk");
        QCOMPARE(failure(*s_, "insert into c values (3, 1, 42)").code, 2291);
        QCOMPARE(failure(*s_, "delete from p").code, 2292);
    }

    void addConstraints() {
        exec(*s_, "insert into c values (2, 9, null)");
        s_->commit();
        // failing additions leave nothing behind
        Failure bad = failure(*s_, "alter table c add constraint c_small check (qty < 8)");
        QCOMPARE(bad.code, 2293);
        QCOMPARE(query(*s_, "select count(*) from user_constraints where constraint_name = "
                            "'C_SMALL'"),
                 std::string("0"));
        exec(*s_, "alter table c add constraint c_small check (qty < 8) novalidate");
        QCOMPARE(state("C_SMALL"), std::string("ENABLED|NOT VALIDATED"));
        QCOMPARE(failure(*s_, "insert into c values (3, 8, null)").code, 2290);
        exec(*s_, "alter table c add (constraint c_uq unique (qty, pid))");
        QCOMPARE(query(*s_, "select index_name, uniqueness from user_indexes where table_name = "
                            "'C' order by 1"),
                 std::string("C_PK|UNIQUE\nC_UQ|UNIQUE"));
        QCOMPARE(failure(*s_, "insert into c values (4, 5, 1)").text,
                 std::string("ORA-00001: unique constraint (SYSTEM.C_UQ) violated"));
        QCOMPARE(failure(*s_, "alter table c add primary key (qty)").code, 2260);
        QCOMPARE(failure(*s_, "alter table c add constraint c_qty check (id > 0)").code, 2264);
        QCOMPARE(failure(*s_, "alter table c add unique (nothere)").code, 904);
        QCOMPARE(failure(*s_, "alter table c add foreign key (qty) references p (name)").code,
                 2270);

        // a unique index made first serves the primary key added later
        exec(*s_, "create table n (a number, b varchar2(5))");
        exec(*s_, "insert into n values (1, 'x')");
        exec(*s_, "create unique index n_a on n (a)");
        exec(*s_, "alter table n add constraint n_pk primary key (a)");
        QCOMPARE(query(*s_, "select index_name from user_indexes where table_name = 'N'"),
                 std::string("N_A"));
        QCOMPARE(query(*s_, "select nullable from user_tab_columns where table_name = 'N' and "
                            "column_name = 'A'"),
                 std::string("N"));
        QCOMPARE(failure(*s_, "insert into n values (null, 'y')").code, 1400);
        exec(*s_, "alter table n add constraint n_fk foreign key (a) references p (id)");
        QCOMPARE(failure(*s_, "insert into n values (7, 'y')").code, 2291);
        exec(*s_, "alter table n add constraint n_fk2 foreign key (b) references n (a) disable");
        QCOMPARE(state("N_FK2"), std::string("DISABLED|NOT VALIDATED"));
    }

    void modifyNullability() {
        exec(*s_, "create table n (a number, b number not null)");
        exec(*s_, "insert into n values (null, 1)");
        QCOMPARE(failure(*s_, "alter table n modify a not null").code, 2296);
        exec(*s_, "update n set a = 0");
        exec(*s_, "alter table n modify a not null");
        QCOMPARE(query(*s_, "select column_name, nullable from user_tab_columns where table_name "
                            "= 'N' order by column_id"),
                 std::string("A|N\nB|N"));
        QCOMPARE(query(*s_, "select search_condition, generated from user_constraints where "
                            "table_name = 'N' order by search_condition"),
                 std::string("\"A\" IS NOT NULL|GENERATED NAME\n\"B\" IS NOT NULL|GENERATED NAME"));
        QCOMPARE(failure(*s_, "insert into n values (null, 2)").code, 1400);
        const std::string twice = "alter table n modify a not null";
        Failure f = failure(*s_, twice);
        QCOMPARE(f.code, 1442);
        QCOMPARE(f.offset, int(twice.find("not null")));
        exec(*s_, "alter table n modify (a null, b null)");
        QCOMPARE(query(*s_, "select count(*) from user_constraints where table_name = 'N'"),
                 std::string("0"));
        exec(*s_, "insert into n values (null, null)");
        QCOMPARE(failure(*s_, "alter table n modify a null").code, 1451);
        QCOMPARE(failure(*s_, "alter table c modify id null").code, 1451);
        // a NOT NULL constraint switched off lets NULL in
        exec(*s_, "delete from n where b is null");
        exec(*s_, "alter table n modify b not null");
        const std::string nn = query(*s_, "select constraint_name from user_constraints where "
                                          "table_name = 'N'");
        exec(*s_, "alter table n disable constraint " + nn);
        exec(*s_, "insert into n values (1, null)");
        QCOMPARE(query(*s_, "select nullable from user_tab_columns where table_name = 'N' and "
                            "column_name = 'B'"),
                 std::string("Y"));
        QCOMPARE(failure(*s_, "alter table n enable constraint " + nn).code, 2296);
    }

    void dropKeys() {
        QCOMPARE(failure(*s_, "alter table p drop constraint p_pk").code, 2273);
        exec(*s_, "alter table p drop constraint p_pk cascade");
        QCOMPARE(query(*s_, "select constraint_name from user_constraints where table_name in "
                            "('P', 'C') order by 1"),
                 std::string("C_PK\nC_QTY"));
        QCOMPARE(query(*s_, "select count(*) from user_indexes where table_name = 'P'"),
                 std::string("0"));
        exec(*s_, "insert into p values (1, 'again')");
        exec(*s_, "insert into p values (null, 'none')");
        exec(*s_, "insert into c values (5, 1, 77)");
        exec(*s_, "alter table c drop constraint c_qty");
        exec(*s_, "insert into c values (6, -5, null)");
        QCOMPARE(failure(*s_, "alter table c drop constraint c_qty").code, 2443);
        // a disabled check is dropped without touching the table's definition
        exec(*s_, "alter table c add constraint c_id check (id < 100) disable");
        exec(*s_, "alter table c drop constraint c_id");
        exec(*s_, "insert into c values (500, 1, null)");
    }
};

QTEST_GUILESS_MAIN(TstEngineConstraints)
#include "tst_engine_constraints.moc"
