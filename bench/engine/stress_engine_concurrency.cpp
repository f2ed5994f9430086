// Stress of sessions sharing one database: threads, each its own session, insert, update and
// delete rows of three shared tables, bump shared counters (so rows are contended and deadlocks
// happen), commit and roll back at random. Each thread keeps what it committed; at the end the
// tables must hold exactly that: no committed row lost, no rolled-back row left (phantom), every
// counter the sum of the committed increments. Prints the figures; exit status 1 on a mismatch,
// 2 on a hang.
//   stress_engine_concurrency [seconds=60] [threads=8]   (ORV_BENCH_KEEP=1: a failed run's
//   database stays, its path printed)
#include "orv/engine/engine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace orv::engine;
using Clock = std::chrono::steady_clock;

namespace {

// One password, used by the session that creates the database and by every worker.
constexpr const char* kPw = "Stress_pw1";
constexpr int kTables = 3;
constexpr int kCounters = 8;
const char* const kNames[kTables] = {"sa", "sb", "sc"};

// Only the setup session creates the file; the workers and the final check open the existing one.
std::unique_ptr<Session> open(const std::string& path, bool create) {
    OpenOptions o;
    o.path = path;
    o.createIfMissing = create;
    return Session::open(o, "system", kPw, ConnectMode::Normal);
}

// Binds are positional and 1-based, in the order given.
std::int64_t exec(Session& s, const std::string& sql, const std::vector<Value>& binds = {}) {
    auto st = s.prepare(sql);
    for (size_t i = 0; i < binds.size(); ++i)
        st->bind(int(i) + 1, binds[i]);
    st->execute();
    return st->rowsAffected();
}

// What the tables should hold for one thread: per table, id to v for the rows it inserted and
// still has, and per counter the increments it added.
struct Model {
    std::map<std::int64_t, std::int64_t> rows[kTables]; // id -> v
    std::int64_t counters[kCounters] = {};
};

// One per thread, written only by its own thread and read by main after the join.
struct Figures {
    long statements = 0, commits = 0, rollbacks = 0, deadlocks = 0, errors = 0;
    // what the thread did to each of its rows, by transaction, for the report of a lost row
    std::map<std::int64_t, std::string> history;
    std::string transactions; // C commit, R rollback, D rolled back after ORA-00060, E error
};

// committed is this thread's own slot in main's vector, so no other thread writes it.
void worker(const std::string& path, int me, Clock::time_point end, Model& committed,
            Figures& f) {
    auto s = open(path, false);
    // A fixed seed per thread makes each thread's sequence of choices repeat from run to run.
    std::mt19937_64 rng(std::uint64_t(me) * 7919 + 17);
    // pending is the open transaction's view: a commit copies it to committed, a rollback or an
    // error copies committed back over it.
    Model pending = committed;
    // Each thread's ids start at me * 1,000,000,000 + 1, so the inserts of different threads never
    // clash on the primary key.
    std::int64_t next = std::int64_t(me) * 1000000000LL;
    // Draws a random id from the thread's own rows, -1 if it has none. Updates and deletes
    // therefore never touch another thread's rows; the contention comes from the counters.
    auto pick = [&](const std::map<std::int64_t, std::int64_t>& m) -> std::int64_t {
        if (m.empty()) return -1;
        auto it = m.begin();
        std::advance(it, long(rng() % m.size()));
        return it->first;
    };
    while (Clock::now() < end) {
        const int table = int(rng() % kTables);
        const std::string name = kNames[table];
        auto& rows = pending.rows[table];
        try {
            // Weights out of ten: 3 insert, 2 update, 1 delete, 2 counter bumps, 1 commit, 1
            // rollback.
            switch (rng() % 10) {
            case 0:
            case 1:
            case 2: {
                const std::int64_t id = ++next, v = std::int64_t(rng() % 1000);
                exec(*s, "insert into " + name + " values (:1, :2, :3)",
                     {Value(id), Value(std::int64_t(me)), Value(v)});
                rows[id] = v;
                // The history entry is the operation letter and the transaction number, the
                // commits plus rollbacks so far, e.g. "i4 u4 d7 ".
                f.history[id] += "i" + std::to_string(f.commits + f.rollbacks) + " ";
                break;
            }
            case 3:
            case 4: {
                const std::int64_t id = pick(rows);
                // An empty table is skipped but still counted as a statement at the foot of the
                // try.
                if (id < 0) break;
                exec(*s, "update " + name + " set v = v + 1 where id = :1", {Value(id)});
                ++rows[id];
                f.history[id] += "u" + std::to_string(f.commits + f.rollbacks) + " ";
                break;
            }
            case 5: {
                const std::int64_t id = pick(rows);
                if (id < 0) break;
                exec(*s, "delete from " + name + " where id = :1", {Value(id)});
                rows.erase(id);
                f.history[id] += "d" + std::to_string(f.commits + f.rollbacks) + " ";
                break;
            }
            case 6:
            case 7: {
                // contended rows: every thread bumps the same counters, in random order
                const int k = int(rng() % kCounters);
                exec(*s, "update scount set v = v + 1 where id = :1", {Value(std::int64_t(k))});
                ++pending.counters[k];
                break;
            }
            case 8:
                // committed changes only after the commit returns; if it throws, the catch rolls
                // back and restores pending from the old committed.
                s->commit();
                committed = pending;
                ++f.commits;
                f.transactions += 'C';
                break;
            default:
                s->rollback();
                pending = committed;
                ++f.rollbacks;
                f.transactions += 'R';
                break;
            }
            // Reached only when nothing threw.
            ++f.statements;
        } catch (const OraError& e) {
            // a deadlock undoes the statement; this thread then gives up its transaction
            if (e.code() == 60)
                ++f.deadlocks;
            else
                ++f.errors, std::fprintf(stderr, "thread %d: %s\n", me, e.what());
            // Each failed statement ends the transaction: D for a deadlock, E for any other error,
            // so the transactions string has one letter per ended transaction.
            s->rollback();
            pending = committed;
            ++f.rollbacks;
            f.transactions += e.code() == 60 ? 'D' : 'E';
        }
    }
    // After the deadline the last open transaction is committed, so its work is part of what must
    // be found.
    s->commit();
    committed = pending;
    ++f.commits;
    f.transactions += 'C';
}

} // namespace

int main(int argc, char** argv) {
    const int secs = argc > 1 ? std::atoi(argv[1]) : 60;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 8;
    auto dir = std::filesystem::temp_directory_path() /
               ("orv-stress-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "stress.db").string();
    std::atomic<bool> finished{false};
    // The threads get 120 seconds beyond the run's length. _Exit(2) skips all cleanup, so the
    // database directory stays.
    std::thread watchdog([&] {
        const auto limit = Clock::now() + std::chrono::seconds(secs + 120);
        while (!finished) {
            if (Clock::now() > limit) {
                std::fprintf(stderr, "HANG: the threads did not finish\n");
                std::_Exit(2);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    int status = 0;
    try {
        {
            // The setup session is scoped, so it is closed before the workers start.
            auto s = open(path, true);
            for (const char* t : kNames)
                exec(*s, std::string("create table ") + t +
                             " (id number primary key, owner number not null, v number)");
            exec(*s, "create table scount (id number primary key, v number)");
            // Every counter starts at 0, so its final value must equal the sum of the committed
            // increments of all threads.
            for (int k = 0; k < kCounters; ++k)
                exec(*s, "insert into scount values (:1, 0)", {Value(std::int64_t(k))});
            s->commit();
        }
        // Both vectors are sized before any thread starts and never resized, so the references
        // handed to the threads stay valid.
        std::vector<Model> models(static_cast<size_t>(threads));
        std::vector<Figures> figures(static_cast<size_t>(threads));
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(secs);
        std::vector<std::thread> ts;
        for (int i = 0; i < threads; ++i)
            ts.emplace_back(worker, path, i, end, std::ref(models[size_t(i)]),
                            std::ref(figures[size_t(i)]));
        for (auto& t : ts)
            t.join();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        Figures all;
        for (const auto& f : figures) {
            all.statements += f.statements;
            all.commits += f.commits;
            all.rollbacks += f.rollbacks;
            all.deadlocks += f.deadlocks;
            all.errors += f.errors;
        }
        // what the tables hold against what the threads committed
        auto s = open(path, false);
        long lost = 0, phantom = 0, wrong = 0, rowsHeld = 0;
        for (int t = 0; t < kTables; ++t) {
            std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> db; // id -> owner, v
            auto q = s->prepare(std::string("select id, owner, v from ") + kNames[t]);
            q->execute();
            while (q->fetch())
                db[std::get<std::int64_t>(q->value(0).v)] = {
                    std::get<std::int64_t>(q->value(1).v), std::get<std::int64_t>(q->value(2).v)};
            rowsHeld += long(db.size());
            for (int i = 0; i < threads; ++i)
                for (const auto& [id, v] : models[size_t(i)].rows[t]) {
                    auto it = db.find(id);
                    if (it == db.end()) {
                        ++lost;
                        // op and transaction number: i insert, u update, d delete
                        const auto& f = figures[size_t(i)];
                        const auto h = f.history.find(id);
                        std::fprintf(stderr, "lost: %s id %lld of thread %d (v %lld): %s\n",
                                     kNames[t], static_cast<long long>(id), i,
                                     static_cast<long long>(v),
                                     h == f.history.end() ? "" : h->second.c_str());
                        // how the transactions from the row's insert on ended
                        const size_t from =
                            h == f.history.end() ? 0 : size_t(std::atol(h->second.c_str() + 1));
                        std::fprintf(stderr, "  transactions %zu on: %s\n", from,
                                     f.transactions.substr(std::min(from, f.transactions.size()),
                                                           40).c_str());
                    }
                    else if (it->second.second != v || it->second.first != i)
                        ++wrong;
                }
            // A row whose owner's model lacks it survived a rollback or a delete: a phantom.
            for (const auto& [id, ov] : db)
                if (!models[size_t(ov.first)].rows[t].count(id)) ++phantom;
        }
        long counterDiff = 0;
        for (int k = 0; k < kCounters; ++k) {
            std::int64_t want = 0;
            for (const auto& m : models)
                want += m.counters[k];
            auto q = s->prepare("select v from scount where id = :1");
            q->bind(1, Value(std::int64_t(k)));
            q->execute();
            q->fetch();
            // Differences add as absolute values, so an excess on one counter cannot cancel a
            // shortfall on another.
            counterDiff += std::llabs(std::get<std::int64_t>(q->value(0).v) - want);
        }
        std::printf("%d threads, %.1f s: %ld statements (%.0f/s), %ld commits, %ld rollbacks, "
                    "%ld deadlocks (ORA-00060), %ld other errors\n",
                    threads, took, all.statements, all.statements / took, all.commits,
                    all.rollbacks, all.deadlocks, all.errors);
        std::printf("rows held %ld: lost %ld, phantom %ld, wrong values %ld; counters off by %ld\n",
                    rowsHeld, lost, phantom, wrong, counterDiff);
        // Any error other than a deadlock also fails the run.
        if (lost || phantom || wrong || counterDiff || all.errors) status = 1;
    } catch (const OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    // Stops the watchdog only after the check, so a hang in the check is caught too.
    finished = true;
    watchdog.join();
    // ORV_BENCH_KEEP=1 keeps a failed run's database (its change journal shows who did what)
    if (status != 0 && std::getenv("ORV_BENCH_KEEP"))
        std::fprintf(stderr, "kept: %s\n", path.c_str());
    else
        std::filesystem::remove_all(dir);
    return status;
}
