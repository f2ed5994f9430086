// A query sent again with the same text reuses what the session compiled before; it must still
// answer as if compiled anew whenever what it names, the rights it is read with or the schema
// it resolves in have changed since.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineReuse : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString db_;
    std::unique_ptr<Session> sys_;

    std::unique_ptr<Session> as(const std::string& user, const std::string& pw) {
        return openDb(db_, user, pw);
    }
    // The column names of a query, joined by commas.
    static std::string columnsOf(Session& s, const std::string& sql) {
        auto st = s.prepare(sql);
        std::string out;
        for (const Column& c : st->columns())
            out += (out.empty() ? "" : ",") + c.name;
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("reuse.db");
        sys_ = openDb(db_, "sys", "Reuse_pw1", ConnectMode::SysDba, true);
        for (const char* u : {"ua", "ub"}) {
            exec(*sys_, std::string("create user ") + u + " identified by pw quota unlimited on users");
            exec(*sys_, std::string("grant create session, create table, create view to ") + u);
        }
    }

    // One compiled text serves any binds, also two cursors of it open at once.
    void otherBindsOtherRows() {
        auto a = as("ua", "pw");
        exec(*a, "create table nums (n number, w varchar2(10))");
        exec(*a, "insert into nums select level, 'w' || level from dual connect by level <= 5");
        exec(*a, "commit");
        const std::string sql = "select w from nums where n = :n";
        QCOMPARE(query(*a, sql, {Value(2)}), std::string("w2"));
        QCOMPARE(query(*a, sql, {Value(4)}), std::string("w4"));
        auto first = a->prepare(sql);
        auto second = a->prepare(sql);
        first->bind("n", Value(1));
        second->bind("n", Value(5));
        first->execute();
        second->execute();
        QVERIFY(first->fetch() && second->fetch());
        QCOMPARE(render(first->value(0)) + render(second->value(0)), std::string("w1w5"));
        QVERIFY(!first->fetch() && !second->fetch());
        QCOMPARE(failure(*a, "select w from nums where n = :n").code, 1008); // still unbound
    }

    // DDL of the session itself: the same text reads the table as it is now.
    void ownDdl() {
        auto a = as("ua", "pw");
        exec(*a, "create table shape (a number)");
        const std::string sql = "select * from shape";
        QCOMPARE(columnsOf(*a, sql), std::string("A"));
        exec(*a, "alter table shape add (b varchar2(5))");
        QCOMPARE(columnsOf(*a, sql), std::string("A,B"));
        exec(*a, "drop table shape");
        QCOMPARE(failure(*a, sql).code, 942);
        exec(*a, "create view shape as select 1 x, 2 y, 3 z from dual");
        QCOMPARE(columnsOf(*a, sql), std::string("X,Y,Z"));
        QCOMPARE(query(*a, sql), std::string("1|2|3"));
    }

    // What another connection commits: a table made again differently, a right revoked.
    void otherSessionsChanges() {
        auto a = as("ua", "pw");
        auto b = as("ub", "pw");
        exec(*b, "create table shared (k number)");
        exec(*b, "insert into shared values (7)");
        exec(*b, "grant select on shared to ua");
        exec(*b, "commit");
        const std::string sql = "select * from ub.shared";
        QCOMPARE(query(*a, sql), std::string("7"));
        exec(*b, "drop table shared");
        exec(*b, "create table shared (k number, v varchar2(3))");
        exec(*b, "insert into shared values (8, 'new')");
        exec(*b, "grant select on shared to ua");
        exec(*b, "commit");
        QCOMPARE(query(*a, sql), std::string("8|new"));
        exec(*b, "revoke select on shared from ua");
        QCOMPARE(failure(*a, sql).code, 942);
    }

    // The same name resolves in the schema current now, with the rights enabled now.
    void schemaAndRoles() {
        auto a = as("ua", "pw");
        auto b = as("ub", "pw");
        exec(*a, "create table place (v varchar2(5))");
        exec(*a, "insert into place values ('ua')");
        exec(*a, "commit");
        exec(*b, "create table place (v varchar2(5))");
        exec(*b, "insert into place values ('ub')");
        exec(*b, "commit");
        exec(*sys_, "create role reader");
        exec(*b, "grant select on place to reader");
        exec(*sys_, "grant reader to ua");
        auto a2 = as("ua", "pw"); // starts with the new default role
        const std::string sql = "select v from place";
        QCOMPARE(query(*a2, sql), std::string("ua"));
        exec(*a2, "alter session set current_schema = ub");
        QCOMPARE(query(*a2, sql), std::string("ub"));
        exec(*a2, "set role none");
        QCOMPARE(failure(*a2, sql).code, 942);
        exec(*a2, "alter session set current_schema = ua");
        QCOMPARE(query(*a2, sql), std::string("ua"));
    }
};

QTEST_GUILESS_MAIN(TstEngineReuse)
#include "tst_engine_reuse.moc"
