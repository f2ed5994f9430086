// Hierarchical queries: START WITH / CONNECT BY PRIOR, LEVEL, rows in pre-order.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineConnectBy : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        s_ = openDb(dir_.filePath("cb.db"), "system", "Change_me1", ConnectMode::Normal, true);
        exec(*s_, "create table org (id number, parent number, name varchar2(10))");
        // inserted out of tree order on purpose
        for (const char* r : {"(5, 2, 'E')", "(1, null, 'A')", "(3, 1, 'C')", "(2, 1, 'B')",
                              "(4, 2, 'D')", "(6, 3, 'F')", "(7, null, 'G')"})
            exec(*s_, std::string("insert into org values ") + r);
        s_->commit();
    }

    void rows_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pre-order from one root")
            << "select level, name from org start with id = 1 connect by prior id = parent"
            << "1|A\n2|C\n3|F\n2|B\n3|E\n3|D";
        QTest::newRow("prior on the other side")
            << "select name from org start with name = 'E' connect by id = prior parent"
            << "E\nB\nA";
        QTest::newRow("every root when START WITH is a null test")
            << "select lpad(' ', 2 * (level - 1)) || name from org start with parent is null "
               "connect by prior id = parent"
            << "A\n  C\n    F\n  B\n    E\n    D\nG";
        QTest::newRow("where filters after the walk")
            << "select name, level from org where level > 1 and name <> 'C' start with id = 1 "
               "connect by prior id = parent"
            << "F|3\nB|2\nE|3\nD|3";
        QTest::newRow("extra predicate in connect by")
            << "select name from org start with id = 1 connect by prior id = parent and level <= 2"
            << "A\nC\nB";
        QTest::newRow("order by wins")
            << "select name from org start with id = 1 connect by prior id = parent order by name "
               "desc"
            << "F\nE\nD\nC\nB\nA";
        QTest::newRow("count over the tree")
            << "select count(*), max(level) from org start with id = 1 connect by prior id = "
               "parent"
            << "6|3";
        QTest::newRow("row generator without prior")
            << "select level from dual connect by level <= 4" << "1\n2\n3\n4";
        QTest::newRow("row generator over a table: every path")
            << "select count(*) from (select id from org where id <= 2) connect by level <= 2"
            << "6";
        QTest::newRow("inline view keeps pre-order")
            << "select name from (select name from org start with id = 2 connect by prior id = "
               "parent)"
            << "B\nE\nD";
    }
    void rows() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(query(*s_, sql.toStdString())), expected);
    }

    void errors() {
        exec(*s_, "create table loopy (id number, parent number)");
        exec(*s_, "insert into loopy values (1, 2)");
        exec(*s_, "insert into loopy values (2, 1)");
        QCOMPARE(failure(*s_, "select id from loopy start with id = 1 connect by prior id = "
                              "parent")
                     .code,
                 1436);
        auto f = failure(*s_, "select level from dual");
        QCOMPARE(f.code, 3001);
        f = failure(*s_, "select id from org where prior id = 1");
        QCOMPARE(f.code, 3001);
        s_->rollback();
    }
};

QTEST_GUILESS_MAIN(TstEngineConnectBy)
#include "tst_engine_connectby.moc"
