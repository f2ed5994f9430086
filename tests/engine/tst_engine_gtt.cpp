// Global temporary tables: each session sees only the rows it wrote; ON COMMIT DELETE ROWS
// empties them when the transaction ends, ON COMMIT PRESERVE ROWS when the session ends.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineGtt : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString db_;
    std::unique_ptr<Session> open() {
        return openDb(db_, "system", "Gtt_pw1", ConnectMode::Normal);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("gtt.db");
        auto s = openDb(db_, "system", "Gtt_pw1", ConnectMode::Normal, true);
        exec(*s, "create global temporary table gt_tx (id number primary key, v varchar2(5)) "
                 "on commit delete rows");
        exec(*s, "create global temporary table gt_ses (id number, v varchar2(5) not null) "
                 "on commit preserve rows");
        exec(*s, "create index gt_ses_v on gt_ses (v)");
    }

    void dictionary() {
        auto s = open();
        QCOMPARE(query(*s, "select table_name, temporary, duration, tablespace_name from "
                           "user_tables where table_name like 'GT%' order by 1"),
                 std::string("GT_SES|Y|SYS$SESSION|<null>\nGT_TX|Y|SYS$TRANSACTION|<null>"));
        QCOMPARE(query(*s, "select object_name, temporary from user_objects where object_name "
                           "like 'GT%' and object_type = 'TABLE' order by 1"),
                 std::string("GT_SES|Y\nGT_TX|Y"));
    }

    void rowsArePrivateToTheSession() {
        auto a = open();
        auto b = open();
        exec(*a, "insert into gt_ses values (1, 'a')");
        exec(*a, "commit");
        exec(*b, "insert into gt_ses values (2, 'b')");
        exec(*b, "insert into gt_ses values (3, 'b')");
        exec(*b, "commit");
        QCOMPARE(query(*a, "select id, v from gt_ses"), std::string("1|a"));
        QCOMPARE(query(*b, "select id, v from gt_ses order by id"), std::string("2|b\n3|b"));
        // DML of one session never reaches the other's rows
        QCOMPARE(exec(*b, "delete from gt_ses where id = 1"), std::int64_t(0));
        QCOMPARE(exec(*b, "update gt_ses set v = 'x'"), std::int64_t(2));
        b->commit();
        QCOMPARE(query(*a, "select v from gt_ses"), std::string("a"));
        // TRUNCATE empties only the session's own rows
        exec(*a, "truncate table gt_ses");
        QCOMPARE(query(*a, "select count(*) from gt_ses"), std::string("0"));
        QCOMPARE(query(*b, "select count(*) from gt_ses"), std::string("2"));
        // a new session of the same user starts empty: preserved rows last as long as a session
        b.reset();
        auto c = open();
        QCOMPARE(query(*c, "select count(*) from gt_ses"), std::string("0"));
    }

    void onCommitDeleteRows() {
        auto s = open();
        exec(*s, "insert into gt_tx values (1, 'a')");
        exec(*s, "insert into gt_tx select id + 1, v from gt_tx");
        QCOMPARE(query(*s, "select count(*) from gt_tx"), std::string("2"));
        s->commit();
        QCOMPARE(query(*s, "select count(*) from gt_tx"), std::string("0"));
        exec(*s, "insert into gt_tx values (1, 'a')");
        s->rollback();
        QCOMPARE(query(*s, "select count(*) from gt_tx"), std::string("0"));
        // a DDL statement commits, and so ends the rows' life
        exec(*s, "insert into gt_tx values (1, 'a')");
        exec(*s, "insert into gt_ses values (9, 'p')");
        exec(*s, "create table gt_other (a number)");
        QCOMPARE(query(*s, "select count(*) from gt_tx"), std::string("0"));
        QCOMPARE(query(*s, "select count(*) from gt_ses"), std::string("1"));
        // a PL/SQL block's COMMIT too
        exec(*s, "begin insert into gt_tx values (5, 'b'); commit; end;");
        QCOMPARE(query(*s, "select count(*) from gt_tx"), std::string("0"));
        exec(*s, "drop table gt_other");
    }

    void constraintsAndErrorsNameTheTable() {
        auto s = open();
        exec(*s, "insert into gt_tx values (1, 'a')");
        Failure f = failure(*s, "insert into gt_tx values (1, 'b')");
        QCOMPARE(f.code, 1);
        f = failure(*s, "insert into gt_ses (id) values (1)");
        QCOMPARE(f.code, 1400);
        QVERIFY2(f.text.find("\"SYSTEM\".\"GT_SES\".\"V\"") != std::string::npos, f.text.c_str());
        // the failed statements undid only themselves
        QCOMPARE(query(*s, "select count(*) from gt_tx"), std::string("1"));
        s->rollback();
        // ROWIDs of session rows find them
        exec(*s, "insert into gt_ses values (7, 'r')");
        const std::string rid = query(*s, "select rowid from gt_ses where id = 7");
        QCOMPARE(query(*s, "select id from gt_ses where rowid = '" + rid + "'"), std::string("7"));
        exec(*s, "delete from gt_ses");
        s->commit();
    }

    // CREATE ... AS SELECT: the rows are the creating session's alone
    void createAsSelect() {
        auto a = open();
        auto b = open();
        exec(*a, "create global temporary table gt_cp on commit preserve rows as select 1 n from "
                 "dual union all select 2 from dual union all select 3 from dual");
        exec(*a, "create global temporary table gt_cd on commit delete rows as select 1 n from "
                 "dual");
        QCOMPARE(query(*a, "select count(*) from gt_cp"), std::string("3"));
        QCOMPARE(query(*a, "select count(*) from gt_cd"), std::string("0"));
        QCOMPARE(query(*b, "select count(*) from gt_cp"), std::string("0"));
        exec(*a, "drop table gt_cp");
        exec(*a, "drop table gt_cd");
    }

    void foreignKeysAreRefused() {
        auto s = open();
        exec(*s, "create table gt_parent (id number primary key)");
        QCOMPARE(failure(*s, "create global temporary table gt_child (p number references "
                             "gt_parent)")
                     .code,
                 14455);
        QCOMPARE(failure(*s, "create table gt_child (p number references gt_tx)").code, 14455);
        exec(*s, "create table gt_child (p number)");
        QCOMPARE(failure(*s, "alter table gt_child add constraint gt_fk foreign key (p) "
                             "references gt_tx")
                     .code,
                 14455);
        exec(*s, "drop table gt_child");
        exec(*s, "drop table gt_parent");
    }

    // A definition changed while the session holds rows: the rows stay, new columns are empty.
    void alteredWhileInUse() {
        auto a = open();
        auto b = open();
        exec(*a, "create global temporary table gt_alt (id number) on commit preserve rows");
        exec(*a, "insert into gt_alt values (1)");
        a->commit();
        exec(*b, "alter table gt_alt add (note varchar2(10))");
        exec(*b, "create unique index gt_alt_id on gt_alt (id)");
        QCOMPARE(query(*a, "select id, note from gt_alt"), std::string("1|<null>"));
        QCOMPARE(failure(*a, "insert into gt_alt values (1, 'dup')").code, 1);
        exec(*a, "insert into gt_alt values (2, 'two')");
        QCOMPARE(query(*a, "select id, note from gt_alt order by id"),
                 std::string("1|<null>\n2|two"));
        QCOMPARE(query(*b, "select count(*) from gt_alt"), std::string("0"));
        a->commit();
        // dropping the index must not touch the session's copy of it, nor the reverse
        exec(*b, "drop index gt_alt_id");
        QCOMPARE(query(*b, "select count(*) from user_indexes where index_name = 'GT_ALT_ID'"),
                 std::string("0"));
        exec(*a, "insert into gt_alt values (1, 'dup')");
        a->commit();
        exec(*b, "drop table gt_alt");
        QCOMPARE(failure(*a, "select * from gt_alt").code, 942);
    }
};

QTEST_GUILESS_MAIN(TstEngineGtt)
#include "tst_engine_gtt.moc"
