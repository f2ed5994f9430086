// Costs of the row marking and of sharing one database between sessions. Prints times, rows per
// second and ratios; asserts nothing.
//   bench_engine_concurrency [inserts] [updates]
//  1. one session: single-row inserts in one transaction, then updates by key, against the same
//     statements through the sqlite3 C API in one transaction
//  2. the same inserts by two sessions on two threads into one table (a commit every 1,000
//     rows) against one session doing all of them
// Times are printed with the processor time they took (the wall clock of a loaded machine
// mostly measures the others). ORV_BENCH_SINGLE_ONLY=1 stops after part 1;
// ORV_BENCH_SHARED_ONLY=N runs only part 2's run with N sessions (to profile it).
#include "orv/engine/engine.h"

#include "common/benchclock.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace orv::engine;
using Clock = std::chrono::steady_clock;

namespace {

// Every session in this file logs in as system with this one password, so all sessions of a run
// share the same login.
constexpr const char* kPw = "Bench_pw1";

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Opens a system session on the file at path. Only the first open of a file passes create as true;
// the later opens in sharedInserts pass false, so they attach to the database already made.
std::unique_ptr<Session> open(const std::string& path, bool create) {
    OpenOptions o;
    o.path = path;
    o.createIfMissing = create;
    return Session::open(o, "system", kPw, ConnectMode::Normal);
}

void run(Session& s, const std::string& sql) {
    s.prepare(sql)->execute();
}

// Holds the wall-clock seconds of the insert and update phases, plus the processor seconds from
// cpuSeconds over the same spans.
struct Times {
    double insert = 0, update = 0;
    double insertCpu = 0, updateCpu = 0; // processor seconds
};

// Runs single-row inserts through one prepared statement, renewing its three binds for each row,
// and commits once. It then runs the updates by key the same way. The commit is inside each timed
// span, so the cost of making the rows durable is counted. The updates find their rows through the
// primary key on id.
Times engineSingle(const std::string& path, long inserts, long updates) {
    auto s = open(path, true);
    run(*s, "create table b (id number primary key, v number, name varchar2(30))");
    Times t;
    auto t0 = Clock::now();
    double c0 = cpuSeconds();
    auto ins = s->prepare("insert into b values (:1, :2, :3)");
    for (long i = 0; i < inserts; ++i) {
        ins->bind(1, Value(std::int64_t(i)));
        ins->bind(2, Value(std::int64_t(i % 1000)));
        ins->bind(3, Value(std::string("row ") + std::to_string(i)));
        ins->execute();
    }
    s->commit();
    t.insert = seconds(t0);
    t.insertCpu = cpuSeconds() - c0;
    t0 = Clock::now();
    c0 = cpuSeconds();
    auto upd = s->prepare("update b set v = v + 1 where id = :1");
    for (long i = 0; i < updates; ++i) {
        // The factor 7919 spreads the updated keys over the whole table instead of walking them in
        // order. With 1,000,000 inserts, i = 0, 1, 2 touch ids 0, 7919 and 15838. When updates
        // exceeds inserts, some keys are updated more than once.
        upd->bind(1, Value(std::int64_t((i * 7919) % inserts)));
        upd->execute();
    }
    s->commit();
    t.update = seconds(t0);
    t.updateCpu = cpuSeconds() - c0;
    return t;
}

// Runs the same workload through the sqlite3 C API: WAL with full sync, and a unique index on id
// in place of the engine's primary key. Each phase runs in one BEGIN/COMMIT, and each statement is
// reset after every step so it can be bound again.
Times sqliteSingle(const std::string& path, long inserts, long updates) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE b (id "
                     "NUMERIC, v NUMERIC, name TEXT); CREATE UNIQUE INDEX k ON b(id)",
                 nullptr, nullptr, nullptr);
    Times t;
    auto t0 = Clock::now();
    double c0 = cpuSeconds();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO b VALUES (?, ?, ?)", -1, &ins, nullptr);
    for (long i = 0; i < inserts; ++i) {
        const std::string name = "row " + std::to_string(i);
        sqlite3_bind_int64(ins, 1, i);
        sqlite3_bind_int64(ins, 2, i % 1000);
        // SQLITE_TRANSIENT makes SQLite copy the text. This is needed because name is destroyed at
        // the end of each iteration.
        sqlite3_bind_text(ins, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    t.insert = seconds(t0);
    t.insertCpu = cpuSeconds() - c0;
    t0 = Clock::now();
    c0 = cpuSeconds();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* upd = nullptr;
    sqlite3_prepare_v2(db, "UPDATE b SET v = v + 1 WHERE id = ?", -1, &upd, nullptr);
    for (long i = 0; i < updates; ++i) {
        // This is the same key sequence as engineSingle, so both sides update the same rows in the
        // same order.
        sqlite3_bind_int64(upd, 1, (i * 7919) % inserts);
        sqlite3_step(upd);
        sqlite3_reset(upd);
    }
    sqlite3_finalize(upd);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    t.update = seconds(t0);
    t.updateCpu = cpuSeconds() - c0;
    sqlite3_close(db);
    return t;
}

// rows inserted by `sessions` sessions on as many threads, each its share, committing every
// 1,000 rows; returns the seconds taken (wall clock and processor, all threads)
struct Took {
    double wall = 0, cpu = 0;
};

// Table c is created in a short-lived session that closes before timing. All sessions are opened
// before the clock starts, so connect cost is left out. Thread k inserts ids k*share to
// k*share+share-1, so the ranges never meet on the primary key. With 200,000 rows and 2 sessions,
// thread 1 starts at id 100,000. The rows % sessions rows that remain are not inserted.
Took sharedInserts(const std::string& path, long rows, int sessions) {
    {
        auto s = open(path, true);
        run(*s, "create table c (id number primary key, v number)");
    }
    std::vector<std::unique_ptr<Session>> ss;
    for (int i = 0; i < sessions; ++i)
        ss.push_back(open(path, false));
    const long share = rows / sessions;
    auto t0 = Clock::now();
    const double c0 = cpuSeconds();
    std::vector<std::thread> threads;
    for (int k = 0; k < sessions; ++k)
        threads.emplace_back([&, k] {
            auto ins = ss[size_t(k)]->prepare("insert into c values (:1, :2)");
            for (long i = 0; i < share; ++i) {
                ins->bind(1, Value(std::int64_t(k * share + i)));
                ins->bind(2, Value(std::int64_t(k)));
                ins->execute();
                // A commit follows the 1,000th, 2,000th, ... row of each thread (i = 999, 1999,
                // ...). The commit after the loop takes whatever rows remain.
                if (i % 1000 == 999) ss[size_t(k)]->commit();
            }
            ss[size_t(k)]->commit();
        });
    for (auto& t : threads)
        t.join();
    return {seconds(t0), cpuSeconds() - c0};
}

} // namespace

int main(int argc, char** argv) {
    // The defaults are 1,000,000 inserts and 100,000 updates.
    const long inserts = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long updates = argc > 2 ? std::atol(argv[2]) : 100000;
    auto dir = std::filesystem::temp_directory_path() /
               ("orv-bench-conc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    try {
        if (const char* only = std::getenv("ORV_BENCH_SHARED_ONLY")) {
            // atoi of a non-number gives 0, which max raises to 1, so sharedInserts never divides
            // by zero sessions.
            const int n = std::max(1, std::atoi(only));
            const long shared = std::min(inserts, 200000L);
            const Took t = sharedInserts((dir / "only.db").string(), shared, n);
            std::printf("%ld inserts, %d sessions: %.2f s (%.0f rows/s)  processor %.2f s\n", shared,
                        n, t.wall, shared / t.wall, t.cpu);
            std::filesystem::remove_all(dir);
            return 0;
        }
        // The engine and the C API use separate files, so the two tables named b never meet in one
        // database.
        const Times e = engineSingle((dir / "engine.db").string(), inserts, updates);
        const Times c = sqliteSingle((dir / "capi.db").string(), inserts, updates);
        std::printf("one session, one transaction (engine / sqlite3 C API), load average %s:\n",
                    loadAverage().c_str());
        std::printf("  %ld single-row inserts: %.2f s / %.2f s  ratio %.2f  (%.0f rows/s)"
                    "  processor %.2f s / %.2f s  ratio %.2f\n",
                    inserts, e.insert, c.insert, e.insert / c.insert, inserts / e.insert,
                    e.insertCpu, c.insertCpu, e.insertCpu / c.insertCpu);
        std::printf("  %ld updates by key:     %.2f s / %.2f s  ratio %.2f  (%.0f rows/s)"
                    "  processor %.2f s / %.2f s  ratio %.2f\n",
                    updates, e.update, c.update, e.update / c.update, updates / e.update,
                    e.updateCpu, c.updateCpu, e.updateCpu / c.updateCpu);
        if (std::getenv("ORV_BENCH_SINGLE_ONLY")) {
            std::filesystem::remove_all(dir);
            return 0;
        }
        // The shared-insert part is capped at 200,000 rows whatever the insert count, so both of
        // its runs stay short.
        const long shared = std::min(inserts, 200000L);
        const Took one = sharedInserts((dir / "one.db").string(), shared, 1);
        // Each run gets a fresh file, so the two-session run does not insert into the one-session
        // run's table. A throughput ratio above 1 means the two sessions finished sooner; for
        // example, 4 s against 2.5 s gives 1.60.
        const Took two = sharedInserts((dir / "two.db").string(), shared, 2);
        std::printf("%ld inserts into one table, a commit every 1,000 rows (load average %s):\n",
                    shared, loadAverage().c_str());
        std::printf("  one session:             %.2f s (%.0f rows/s)  processor %.2f s\n",
                    one.wall, shared / one.wall, one.cpu);
        std::printf("  two sessions, 2 threads: %.2f s (%.0f rows/s)  processor %.2f s  "
                    "throughput ratio %.2f\n",
                    two.wall, shared / two.wall, two.cpu, one.wall / two.wall);
    } catch (const OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
