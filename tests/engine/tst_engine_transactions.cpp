// Sessions on one database: visibility, locking, cancel.
#include "common/enginetest.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace orv::engine;
using namespace orv::engine::test;

// The slots run in declaration order against one database file, and each depends on what the
// earlier ones left behind: acct row 1 goes from 100 to 150, 160, 170 and then 190.
class TstEngineTransactions : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Set once in initTestCase and reused by sys() and by every test.
    QString db_;

    // Each call logs on a new session with its own transaction, so two calls give two sessions
    // that can see or block each other.
    std::unique_ptr<Session> sys() { return openDb(db_, "sys", "Tx_pw1", ConnectMode::SysDba); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("tx.db");
        auto s = openDb(db_, "sys", "Tx_pw1", ConnectMode::SysDba, true);
        exec(*s, "create table acct (id number primary key, amount number)");
        exec(*s, "insert into acct values (1, 100)");
        // The commit makes the baseline row 1 = 100 visible to every session that sys() opens
        // later.
        s->commit();
    }

    void readCommitted() {
        auto a = sys(), b = sys();
        // Sessions start outside auto-commit, so a's update stays private until a commits.
        QVERIFY(!a->autoCommit());
        exec(*a, "update acct set amount = 150 where id = 1");
        QCOMPARE(query(*a, "select amount from acct"), std::string("150"));
        // b sees only committed data, so it reads 100 and not a's 150.
        QCOMPARE(query(*b, "select amount from acct"), std::string("100"));
        a->commit();
        QCOMPARE(query(*b, "select amount from acct"), std::string("150"));
        exec(*a, "update acct set amount = 1 where id = 1");
        a->rollback();
        QCOMPARE(query(*a, "select amount from acct"), std::string("150"));
        // COMMIT and ROLLBACK as statements
        exec(*a, "update acct set amount = 2");
        // The SQL statements ROLLBACK and COMMIT WORK must act like the rollback() and commit()
        // methods.
        exec(*a, "rollback");
        QCOMPARE(query(*b, "select amount from acct"), std::string("150"));
        exec(*a, "update acct set amount = 160");
        exec(*a, "commit work");
        QCOMPARE(query(*b, "select amount from acct"), std::string("160"));
    }

    void closingCommitsAndDdlCommitsFirst() {
        {
            auto a = sys();
            // This insert is never committed explicitly; the session's destruction at the end of
            // the block must commit it.
            exec(*a, "insert into acct values (2, 5)");
        } // logoff commits
        auto b = sys();
        QCOMPARE(query(*b, "select amount from acct where id = 2"), std::string("5"));
        exec(*b, "insert into acct values (3, 7)");
        // DDL commits the open transaction before it runs, so the rollback on the next line has
        // nothing left to undo for id 3.
        exec(*b, "create table other (x number)"); // commits the insert
        b->rollback();
        // A temporary new session sees only committed rows, so a count of 1 proves that the commit
        // happened.
        QCOMPARE(query(*sys(), "select count(*) from acct where id = 3"), std::string("1"));
        // a failing DDL still commits what came before
        exec(*b, "insert into acct values (4, 8)");
        // Error 955 occurs because table other already exists from the line above, and the insert
        // of id 4 is committed even so.
        QCOMPARE(failure(*b, "create table other (x number)").code, 955);
        b->rollback();
        QCOMPARE(query(*sys(), "select count(*) from acct where id = 4"), std::string("1"));
    }

    // A committed row deleted, its rowid then given to the same transaction's next insert:
    // ROLLBACK, and ROLLBACK TO a savepoint before the delete, bring the row back.
    void rollbackRestoresARowWhoseRowidAnInsertTook() {
        auto a = sys(), b = sys();
        exec(*a, "create table reuse (id number primary key, v varchar2(10))");
        exec(*a, "insert into reuse values (1, 'one')");
        exec(*a, "insert into reuse values (2, 'two')");
        a->commit();
        exec(*a, "delete from reuse where id = 2");
        exec(*a, "insert into reuse values (3, 'three')");
        // Neither the delete nor the insert that reused the rowid is visible to b before a
        // commits.
        QCOMPARE(query(*b, "select id, v from reuse order by id"), std::string("1|one\n2|two"));
        a->rollback();
        QCOMPARE(query(*b, "select id, v from reuse order by id"), std::string("1|one\n2|two"));
        exec(*a, "savepoint s1");
        exec(*a, "delete from reuse where id = 2");
        exec(*a, "update reuse set v = 'uno' where id = 1");
        exec(*a, "insert into reuse values (4, 'four')");
        // Rolling back to s1 undoes the delete, the update and the insert, so the commit that
        // follows writes no change.
        exec(*a, "rollback to s1");
        a->commit();
        QCOMPARE(query(*b, "select id, v from reuse order by id"), std::string("1|one\n2|two"));
    }

    void autoCommitMode() {
        auto a = sys(), b = sys();
        // Every statement now commits on its own, so b sees 170 at once.
        a->setAutoCommit(true);
        exec(*a, "update acct set amount = 170 where id = 1");
        QCOMPARE(query(*b, "select amount from acct where id = 1"), std::string("170"));
    }

    void writerOfTheSameRowWaitsForTheTransaction() {
        auto a = sys(), b = sys();
        // a's uncommitted 180 locks row 1, while the committed value stays 170.
        exec(*a, "update acct set amount = 180 where id = 1");
        std::atomic<bool> done{false};
        // The writer thread writes rows, and the main thread reads it only after join(), which
        // orders the two accesses.
        std::int64_t rows = -1;
        std::thread writer([&] {
            rows = exec(*b, "update acct set amount = amount + 10 where id = 1");
            done = true;
        });
        // 300 ms gives the writer time to reach the lock, and done still being false shows that it
        // is waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QVERIFY(!done);
        // the reader is never blocked, nor is a new logon
        QCOMPARE(query(*sys(), "select amount from acct where id = 1"), std::string("170"));
        // The commit releases the lock, and b's update then reads a's committed 180 and adds 10.
        a->commit();
        writer.join();
        QCOMPARE(rows, std::int64_t(1));
        b->commit();
        // 180 + 10 = 190 proves that b worked on a's committed value and not on the 170 it could
        // see before.
        QCOMPARE(query(*a, "select amount from acct where id = 1"), std::string("190"));
    }

    void interruptFromAnotherThread() {
        auto a = sys();
        exec(*a, "create table big (n number)");
        exec(*a, "insert into big values (1)");
        // Each pass doubles the table, so 10 passes grow it from 1 row to 1024 rows.
        for (int i = 0; i < 10; ++i)
            exec(*a, "insert into big select n + 1 from big");
        a->commit();
        // A four-way cross join of 1024 rows means about 1.1e12 combinations, far more than can
        // finish before the interrupt arrives.
        const std::string slow = "select count(*) from big a, big b, big c, big d";
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            a->interrupt();
        });
        QElapsedTimer t;
        t.start();
        Failure f = failure(*a, slow);
        canceller.join();
        QCOMPARE(f.code, 1013);
        QCOMPARE(f.text, std::string("ORA-01013: user requested cancel of current operation"));
        // Finishing well under 20 s shows that the interrupt stopped the query and that the query
        // did not simply run to completion.
        QVERIFY(t.elapsed() < 20000);
        // the session stays usable
        QCOMPARE(query(*a, "select 1 from dual"), std::string("1"));
    }

    void cancelledDmlKeepsTheTransaction() {
        auto a = sys();
        exec(*a, "create table slow (n number)");
        exec(*a, "insert into slow values (1)");
        // 9 doublings leave 512 rows, and since each pass raises the top value by one, max(n) is 1
        // + 9 = 10.
        for (int i = 0; i < 9; ++i)
            exec(*a, "insert into slow select n + 1 from slow");
        exec(*a, "insert into acct values (50, 1)"); // not committed
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            a->interrupt();
        });
        Failure f = failure(
            *a,
            "update slow set n = (select count(*) from slow x, slow y where x.n + y.n > slow.n)");
        canceller.join();
        QCOMPARE(f.code, 1013);
        // only the cancelled statement was undone
        QCOMPARE(query(*a, "select count(*) from acct where id = 50"), std::string("1"));
        // A maximum of 10 shows that the update's partial changes were undone.
        QCOMPARE(query(*a, "select max(n) from slow"), std::string("10"));
        a->rollback();
        // Row 50 was never committed, so the transaction rollback removes it.
        QCOMPARE(query(*a, "select count(*) from acct where id = 50"), std::string("0"));
    }
};

QTEST_GUILESS_MAIN(TstEngineTransactions)
#include "tst_engine_transactions.moc"
