// Sessions changing one database at once, with the outcomes an Oracle server gives: row locks,
// waits and their end, NOWAIT, deadlocks, pending unique keys, DDL against pending changes,
// savepoints, read consistency, and a killed process's transaction rolled back at the next open.
#include "common/enginetest.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <thread>

using namespace orv::engine;
using namespace orv::engine::test;
using namespace std::chrono_literals;

// The POSIX process environment, copied in aKilledProcessIsRolledBackAtTheNextOpen so that the
// child gets it plus two extra variables.
extern char** environ;

namespace {

// Every session here, the spawned child's included, logs in as sys with this password.
constexpr const char* kPw = "Conc_pw1";

// What one statement of a session gives, as text: "n:<rows>" for DML and control statements,
// the rows for a query, "ORA-nnnnn" for an error.
std::string outcome(Session& s, const std::string& sql) {
    // Errors from prepare, execute and fetch all land in the one catch, so a step's text is either
    // its result or its error code.
    try {
        auto st = s.prepare(sql);
        st->execute();
        // Non-queries such as commit, savepoint and lock table report rowsAffected, which is how
        // their "n:0" arises.
        if (st->kind() != StatementKind::Select) return "n:" + std::to_string(st->rowsAffected());
        std::string out;
        while (st->fetch()) {
            if (!out.empty()) out += "\n";
            // Columns are joined by '|' and rows by '\n'; a query with no rows gives the empty
            // string.
            for (size_t i = 0; i < st->columns().size(); ++i)
                out += (i ? "|" : "") + render(st->value(int(i)));
        }
        return out;
    } catch (const OraError& e) {
        char code[16];
        // The code is zero-padded to five digits, so 54 gives "ORA-00054" and 1013 gives
        // "ORA-01013".
        std::snprintf(code, sizeof code, "ORA-%05d", e.code());
        return code;
    }
}

// One step of a scenario: session A, B or C runs `sql`. `expect` is what it gives, or
// "waits": it must still be running 400 ms later (another step ends the wait; then a step
// with sql "join" and the awaited outcome checks what it finally gave).
struct Step {
    // 'A', 'B' or 'C', used as the key into the scenario's map of sessions.
    char who;
    std::string sql;
    // For a join step, this is the outcome the waiting statement finally returns.
    std::string expect;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// Every scenario starts from t(id, v) = (1, 10), (2, 20), (3, 30) and an empty u(id, v),
// both with a primary key on id.
std::vector<Scenario> scenarios() {
    // Steps run in list order on the test thread, except those marked waits, which run on their
    // own thread. Each waits step must be joined later in the same scenario, as scenario() checks
    // at its end.
    return {
        {"different rows of one table",
         {{'A', "update t set v = 11 where id = 1", "n:1"},
          {'B', "update t set v = 21 where id = 2", "n:1"},
          {'B', "delete from t where id = 3", "n:1"},
          {'A', "select id, v from t order by id", "1|11\n2|20\n3|30"},
          {'B', "select id, v from t order by id", "1|10\n2|21"},
          {'A', "commit", "n:0"},
          {'B', "commit", "n:0"},
          {'C', "select id, v from t order by id", "1|11\n2|21"}}},
        {"different tables",
         {{'A', "insert into t values (4, 40)", "n:1"},
          {'B', "insert into u values (1, 1)", "n:1"},
          {'A', "select count(*) from u", "0"},
          {'B', "select count(*) from t", "3"},
          {'A', "commit", "n:0"},
          {'B', "select count(*) from t", "4"}}},
        {"same row: the second writer waits for the commit and sees the committed row",
         {{'A', "update t set v = 15 where id = 1", "n:1"},
          {'B', "update t set v = v + 1 where id = 1", "waits"},
          {'C', "select v from t where id = 1", "10"},
          {'A', "commit", "n:0"},
          {'B', "join", "n:1"},
          {'B', "commit", "n:0"},
          {'C', "select v from t where id = 1", "16"}}},
        {"same row: a rollback lets the waiting writer go on with the old row",
         {{'A', "update t set v = 0 where id = 2", "n:1"},
          {'B', "update t set v = v + 1 where id = 2", "waits"},
          {'A', "rollback", "n:0"},
          {'B', "join", "n:1"},
          {'B', "select v from t where id = 2", "21"}}},
        {"three sessions: a writer of every row waits for both others",
         {{'A', "update t set v = 100 where id = 1", "n:1"},
          {'B', "update t set v = 200 where id = 2", "n:1"},
          {'C', "update t set v = v + 1", "waits"},
          {'A', "commit", "n:0"},
          {'A', "select v from t where id = 3", "30"},
          {'B', "commit", "n:0"},
          {'C', "join", "n:3"},
          {'C', "commit", "n:0"},
          {'A', "select id, v from t order by id", "1|101\n2|201\n3|31"}}},
        {"a pending unique key: ORA-00001 once the first transaction commits",
         {{'A', "insert into u values (7, 1)", "n:1"},
          {'B', "insert into u values (7, 2)", "waits"},
          {'A', "commit", "n:0"},
          {'B', "join", "ORA-00001"}}},
        {"a pending unique key: the insert succeeds once the first transaction rolls back",
         {{'A', "insert into u values (7, 1)", "n:1"},
          {'B', "insert into u values (7, 2)", "waits"},
          {'A', "rollback", "n:0"},
          {'B', "join", "n:1"},
          {'B', "commit", "n:0"},
          {'C', "select id, v from u", "7|2"}}},
        {"a key deleted but not committed is still held",
         {{'A', "delete from t where id = 1", "n:1"},
          {'B', "insert into t values (1, 99)", "waits"},
          {'A', "rollback", "n:0"},
          {'B', "join", "ORA-00001"},
          {'C', "select v from t where id = 1", "10"}}},
        {"DDL on a table with another session's changes fails at once",
         {{'A', "insert into t values (4, 40)", "n:1"},
          {'B', "alter table t add (w number)", "ORA-00054"},
          {'B', "truncate table t", "ORA-00054"},
          {'B', "drop table t", "ORA-00054"},
          {'B', "create index t_v on t (v)", "ORA-00054"},
          {'B', "alter table u add (w number)", "n:0"},
          {'A', "commit", "n:0"},
          {'B', "alter table t add (w number)", "n:0"},
          {'C', "select count(*) from t", "4"}}},
        {"FOR UPDATE NOWAIT on a row another session changed: ORA-00054",
         {{'A', "update t set v = 11 where id = 1", "n:1"},
          {'B', "select v from t where id = 1 for update nowait", "ORA-00054"},
          {'B', "select v from t where id = 2 for update nowait", "20"},
          {'A', "update t set v = 21 where id = 2", "waits"},
          {'B', "rollback", "n:0"},
          {'A', "join", "n:1"}}},
        {"FOR UPDATE locks the rows it reads, and only those",
         {{'A', "select v from t where id = 1 for update", "10"},
          {'B', "update t set v = 0 where id = 1", "waits"},
          {'C', "update t set v = 0 where id = 2", "n:1"},
          {'C', "select v from t where id = 1 for update wait 1", "ORA-30006"},
          {'A', "commit", "n:0"},
          {'B', "join", "n:1"}}},
        {"LOCK TABLE modes",
         {{'A', "lock table t in share mode", "n:0"},
          {'B', "lock table t in share mode nowait", "n:0"},
          {'B', "lock table t in exclusive mode nowait", "ORA-00054"},
          {'C', "select count(*) from t", "3"},
          {'C', "update t set v = 0 where id = 1", "waits"},
          {'A', "commit", "n:0"},
          {'B', "commit", "n:0"},
          {'C', "join", "n:1"},
          {'C', "lock table t, u in exclusive mode", "n:0"},
          {'A', "lock table u in row share mode nowait", "ORA-00054"},
          {'C', "rollback", "n:0"},
          {'A', "lock table u in row share mode nowait", "n:0"},
          {'B', "update t set v = 1 where id = 1", "n:1"},
          {'A', "lock table t in share row exclusive mode nowait", "ORA-00054"}}},
        {"a deadlock: ORA-00060 for one session, the other goes on after its rollback",
         {{'A', "update t set v = 1 where id = 1", "n:1"},
          {'B', "update t set v = 2 where id = 2", "n:1"},
          {'A', "update t set v = 1 where id = 2", "waits"},
          {'B', "update t set v = 2 where id = 1", "ORA-00060"},
          {'B', "rollback", "n:0"},
          {'A', "join", "n:1"},
          {'A', "commit", "n:0"},
          {'C', "select id, v from t where id < 3 order by id", "1|1\n2|1"}}},
        {"a rollback to a savepoint undoes exactly what followed it and frees its rows",
         {{'A', "update t set v = 11 where id = 1", "n:1"},
          {'A', "savepoint s1", "n:0"},
          {'A', "update t set v = 12 where id = 1", "n:1"},
          {'A', "update t set v = 22 where id = 2", "n:1"},
          {'A', "insert into t values (9, 90)", "n:1"},
          {'A', "delete from t where id = 3", "n:1"},
          {'A', "rollback to s1", "n:0"},
          {'A', "select id, v from t order by id", "1|11\n2|20\n3|30"},
          {'B', "update t set v = 23 where id = 2", "n:1"},
          {'B', "insert into t values (9, 91)", "n:1"},
          {'B', "commit", "n:0"},
          {'A', "commit", "n:0"},
          {'C', "select id, v from t order by id", "1|11\n2|23\n3|30\n9|91"}}},
        {"rows inserted before a savepoint survive a rollback to it",
         {{'A', "insert into u values (1, 1)", "n:1"},
          {'A', "savepoint s1", "n:0"},
          {'A', "update u set v = 2 where id = 1", "n:1"},
          {'A', "insert into u values (2, 2)", "n:1"},
          {'A', "rollback to s1", "n:0"},
          {'A', "select id, v from u", "1|1"},
          {'B', "select count(*) from u", "0"},
          {'A', "rollback", "n:0"},
          {'A', "select count(*) from u", "0"}}},
        {"readers see committed rows only, never the other session's inserts",
         {{'A', "insert into t values (5, 50)", "n:1"},
          {'A', "update t set v = 0", "n:4"},
          {'B', "select id, v from t order by id", "1|10\n2|20\n3|30"},
          {'B', "select sum(v) from t where id in (1, 5)", "10"},
          {'B', "select count(*) from t x, t y where x.id = y.id", "3"},
          {'A', "delete from t where id = 2", "n:1"},
          {'B', "select v from t where id = 2", "20"},
          {'A', "commit", "n:0"},
          {'B', "select id, v from t order by id", "1|0\n3|0\n5|0"}}},
        {"an UPDATE or DELETE skips rows another session inserted and has not committed",
         {{'A', "insert into u values (1, 1)", "n:1"},
          {'B', "insert into u values (2, 2)", "n:1"},
          {'B', "update u set v = 0", "n:1"},
          {'B', "delete from u", "n:1"},
          {'A', "commit", "n:0"},
          {'B', "select id, v from u", "1|1"}}},
        {"a trigger's change of a held row makes its whole statement wait",
         {{'C',
           "create trigger u_ins after insert on u for each row begin "
           "update t set v = v + :new.v where id = 1; end;",
           "n:0"},
          {'A', "update t set v = 15 where id = 1", "n:1"},
          {'B', "insert into u values (1, 5)", "waits"},
          {'C', "select count(*) from u", "0"},
          {'A', "commit", "n:0"},
          {'B', "join", "n:1"},
          {'B', "commit", "n:0"},
          {'C', "select count(*), max(t.v) from u, t where t.id = 1", "1|20"}}},
        {"a block that fails undoes the changes it began the transaction with",
         {{'A', "begin update t set v = 0 where id = 1; raise no_data_found; end;", "ORA-01403"},
          {'A', "select v from t where id = 1", "10"},
          {'B', "update t set v = 11 where id = 1", "n:1"},
          {'B', "commit", "n:0"},
          {'C', "select v from t where id = 1", "11"}}},
        {"a statement that fails part-way keeps no image or lock of the rows it changed",
         {{'A', "update t set v = 11 where id = 1", "n:1"},
          {'A', "update t set v = 1 / (3 - id)", "ORA-01476"},
          {'B', "update t set v = 0 where id = 2", "n:1"},
          {'B', "commit", "n:0"},
          {'A', "rollback", "n:0"},
          {'C', "select id, v from t order by id", "1|10\n2|0\n3|30"}}},
        {"savepoints on both sides of handing the write transaction to a waiting session",
         {{'A', "update t set v = 11 where id = 1", "n:1"},
          {'B', "update t set v = 0 where id = 1", "waits"},
          {'A', "savepoint s1", "n:0"},
          {'A', "update t set v = 12 where id = 1", "n:1"},
          {'A', "update t set v = 22 where id = 2", "n:1"},
          {'C', "select id, v from t where id < 3 order by id", "1|10\n2|20"},
          {'A', "rollback to s1", "n:0"},
          {'A', "select id, v from t where id < 3 order by id", "1|11\n2|20"},
          {'C', "update t set v = 23 where id = 2", "n:1"},
          {'C', "commit", "n:0"},
          {'A', "rollback", "n:0"},
          {'B', "join", "n:1"},
          {'B', "commit", "n:0"},
          {'C', "select id, v from t order by id", "1|0\n2|23\n3|30"}}},
        {"a committed change frees its row at once",
         {{'A', "update t set v = 0 where id = 1", "n:1"},
          {'A', "commit", "n:0"},
          {'B', "update t set v = 1 where id = 1", "n:1"},
          {'B', "commit", "n:0"},
          {'C', "select v from t where id = 1", "1"}}},
    };
}

// The scenario's background statements (steps that wait), by session.
struct Running {
    // Holds the async run of a session's waiting statement; get() at its join leaves the future
    // invalid.
    std::future<std::string> result;
};

} // namespace

class TstEngineConcurrency : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Path of the database file in the temporary directory, shared by every session and by the
    // child process.
    QString db_;

    // Each call opens a new sys session on db_, so each one has its own transaction.
    std::unique_ptr<Session> sys() { return openDb(db_, "sys", kPw, ConnectMode::SysDba); }

    // Restores the state scenarios() assumes. The drops fail when a table is not there, as on the
    // first call, and their outcome is ignored.
    void reset() {
        auto s = sys();
        for (const char* t : {"t", "u"})
            if (outcome(*s, std::string("drop table ") + t) != "n:0") {
            }
        exec(*s, "create table t (id number primary key, v number)");
        exec(*s, "create table u (id number primary key, v number)");
        exec(*s, "insert into t values (1, 10)");
        exec(*s, "insert into t values (2, 20)");
        exec(*s, "insert into t values (3, 30)");
        // The commit makes the three rows visible to the new sessions each scenario opens.
        s->commit();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("conc.db");
        // The session opened here is dropped at once; the later opens through sys() leave out the
        // final true argument.
        openDb(db_, "sys", kPw, ConnectMode::SysDba, true);
    }

    // Rows carry only an index because scenario() rebuilds the list, and each scenario name
    // becomes the row tag.
    void scenario_data() {
        QTest::addColumn<int>("index");
        const auto all = scenarios();
        for (size_t i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << int(i);
    }

    void scenario() {
        QFETCH(int, index);
        // A copy, since the vector scenarios() returns is a temporary.
        const Scenario sc = scenarios()[size_t(index)];
        reset();
        // Three fresh sessions for each scenario, so no transaction carries over from the one
        // before.
        std::map<char, std::unique_ptr<Session>> sessions;
        for (char who : {'A', 'B', 'C'})
            sessions[who] = sys();
        std::map<char, Running> running;
        // the futures are joined before the sessions they run on close
        auto joinAll = qScopeGuard([&] {
            for (auto& [who, r] : running)
                if (r.result.valid()) r.result.wait();
        });
        for (size_t i = 0; i < sc.steps.size(); ++i) {
            const Step& step = sc.steps[i];
            const QByteArray where = QByteArray::number(int(i + 1)) + ": " + step.who + " " +
                                     QByteArray::fromStdString(step.sql);
            Session& s = *sessions[step.who];
            if (step.sql == "join") {
                auto& r = running[step.who].result;
                // valid() fails when the session has no waiting statement; 10 s bounds how long
                // the released statement may take to finish.
                QVERIFY2(r.valid(), where.constData());
                QVERIFY2(r.wait_for(10s) == std::future_status::ready, where.constData());
                QCOMPARE(r.get(), step.expect);
                continue;
            }
            if (step.expect == "waits") {
                // The lambda holds a reference to the session in the map, which the guard keeps
                // alive until the future is done; the SQL is copied.
                running[step.who].result =
                    std::async(std::launch::async, [&s, sql = step.sql] { return outcome(s, sql); });
                // Still running after 400 ms is taken as blocked on a lock, so a waits step that
                // returns sooner fails here.
                QVERIFY2(running[step.who].result.wait_for(400ms) == std::future_status::timeout,
                         where.constData());
                continue;
            }
            const std::string got = outcome(s, step.sql);
            // Prints the step number, session and SQL, which the QCOMPARE below does not show.
            if (got != step.expect) qWarning("%s", where.constData());
            QCOMPARE(got, step.expect);
        }
        // get() at each join empties its future, so one that is still valid marks a waits step the
        // scenario never joined.
        for (auto& [who, r] : running)
            QVERIFY(!r.result.valid());
    }

    // A wait ends with ORA-01013 on a break; the session keeps its transaction.
    void aWaitIsCancellable() {
        reset();
        auto a = sys(), b = sys();
        // b's insert gives it an open transaction, which has to survive the interrupt.
        exec(*b, "insert into u values (1, 1)");
        exec(*a, "update t set v = 0 where id = 1");
        // b blocks on row 1, held by a's uncommitted update.
        auto waiting = std::async(std::launch::async,
                                  [&] { return outcome(*b, "delete from t where id = 1"); });
        QVERIFY(waiting.wait_for(300ms) == std::future_status::timeout);
        // interrupt is called from this thread while b's statement runs on the async one.
        b->interrupt();
        QVERIFY(waiting.wait_for(5s) == std::future_status::ready);
        QCOMPARE(waiting.get(), std::string("ORA-01013"));
        // Count 1 shows only the blocked statement was cancelled and b's earlier insert is still
        // there.
        QCOMPARE(outcome(*b, "select count(*) from u"), std::string("1"));
        // Both rollbacks end the open transactions before the sessions close.
        a->rollback();
        b->rollback();
    }

    // A query that started before another session's commit reads the rows as they were when it
    // started, also those it reaches after the commit.
    void aLongQueryReadsOneSnapshot() {
        reset();
        auto a = sys(), b = sys();
        // connect by level <= 2000 gives ids 1 to 2000, each with v 0.
        exec(*a, "insert into u select level, 0 from dual connect by level <= 2000");
        a->commit();
        exec(*b, "update u set v = 1 where id = 2000"); // marks on u: the consistent form
        // The query opens and reads its first row before any of b's commits below.
        auto st = a->prepare("select id, v from u order by id");
        st->execute();
        QVERIFY(st->fetch());
        QCOMPARE(render(st->value(1)), std::string("0"));
        // b commits three times: its pending v = 1 on row 2000, then v = 2 on every row, then the
        // delete of ids above 1000. None of these may reach the open query.
        b->commit();
        exec(*b, "update u set v = 2");
        b->commit();
        exec(*b, "delete from u where id > 1000");
        b->commit();
        // rows starts at 1 for the row already read. All 2000 rows summing to 0 shows the query
        // missed both updates and the delete, row 2000's pending v = 1 included.
        int rows = 1;
        long long sum = 0;
        while (st->fetch()) {
            ++rows;
            sum += std::stoll(render(st->value(1)));
        }
        QCOMPARE(rows, 2000);
        QCOMPARE(sum, 0LL);
        // A new query does see b's work: ids 1 to 1000 remain, each with v 2, so the sum is 2000.
        QCOMPARE(query(*a, "select count(*), sum(v) from u"), std::string("1000|2000"));
    }

    // A process killed in the middle of its transaction: nothing of it is visible, and the next
    // session to open the file rolls it back.
    void aKilledProcessIsRolledBackAtTheNextOpen() {
        reset();
        // The child creates this file once its changes are made; it is removed first so that a
        // file left from an earlier run does not count.
        const QString ready = dir_.filePath("child.ready");
        QFile::remove(ready);
        const std::string self = QCoreApplication::applicationFilePath().toStdString();
        const std::string envDb = "ORV_CONC_CHILD_DB=" + db_.toStdString();
        const std::string envReady = "ORV_CONC_CHILD_READY=" + ready.toStdString();
        // posix_spawn takes a null-terminated array; the two added strings live to the end of this
        // function, past the spawn.
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            env.push_back(*e);
        env.push_back(const_cast<char*>(envDb.c_str()));
        env.push_back(const_cast<char*>(envReady.c_str()));
        env.push_back(nullptr);
        // The child is this same test binary; main sees ORV_CONC_CHILD_DB and runs runChild
        // instead of the tests.
        char* argv[] = {const_cast<char*>(self.c_str()), nullptr};
        pid_t child = 0;
        QCOMPARE(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
        QElapsedTimer t;
        t.start();
        // Polls every 20 ms for up to 30 s.
        while (!QFile::exists(ready) && t.elapsed() < 30000)
            std::this_thread::sleep_for(20ms);
        QVERIFY(QFile::exists(ready));
        {
            // while it lives, its changes are invisible and its rows held
            auto live = sys();
            QCOMPARE(outcome(*live, "select id, v from t order by id"),
                     std::string("1|10\n2|20\n3|30"));
            QCOMPARE(outcome(*live, "select count(*) from u"), std::string("0"));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        // next is the first session to open the file after the child's death; it must see t as
        // reset left it and u empty.
        auto next = sys();
        QCOMPARE(outcome(*next, "select id, v from t order by id"),
                 std::string("1|10\n2|20\n3|30"));
        QCOMPARE(outcome(*next, "select count(*) from u"), std::string("0"));
        // its rows are free again
        QCOMPARE(outcome(*next, "update t set v = v + 1"), std::string("n:3"));
        QCOMPARE(outcome(*next, "insert into u values (1, 1)"), std::string("n:1"));
        next->commit();
    }
};

// The child of aKilledProcessIsRolledBackAtTheNextOpen: changes rows, tells the parent, waits
// to be killed.
static int runChild(const char* db, const char* ready) {
    // Opens the file named by ORV_CONC_CHILD_DB with the same sys login as the parent.
    auto s = openDb(QString::fromLocal8Bit(db), "sys", kPw, ConnectMode::SysDba);
    // An update, a delete and inserts into both tables, all left uncommitted.
    exec(*s, "update t set v = 0 where id = 1");
    exec(*s, "delete from t where id = 2");
    exec(*s, "insert into t values (4, 40)");
    exec(*s, "insert into u select level, level from dual connect by level <= 100");
    // The temporary stream closes at the end of this statement, so the file exists with its
    // content only after all four changes.
    std::ofstream(ready) << "ready\n";
    // Never returns; the process ends only by the parent's SIGKILL.
    for (;;)
        std::this_thread::sleep_for(1s);
}

int main(int argc, char** argv) {
    // Checked before QCoreApplication is made, so the child creates no application object and runs
    // no test.
    if (const char* db = std::getenv("ORV_CONC_CHILD_DB"))
        return runChild(db, std::getenv("ORV_CONC_CHILD_READY"));
    QCoreApplication app(argc, argv);
    TstEngineConcurrency t;
    // qExec runs the slots of TstEngineConcurrency in declaration order.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_engine_concurrency.moc"
