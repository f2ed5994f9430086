// Measures how fast the engine fetches a table compared with reading the same rows through the
// sqlite3 C API directly. Prints rows per second and the ratio; asserts nothing.
//   bench_engine_fetch [rows]
#include "orv/engine/engine.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace orv::engine;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

// Defaults to 200,000 rows.
int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 200000;
    // The directory is named by process id, so runs at the same time do not share a file.
    auto dir = std::filesystem::temp_directory_path() / ("orv-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bench.db").string();
    long long checksum = 0;
    try {
        OpenOptions o;
        o.path = path;
        o.createIfMissing = true;
        auto s = Session::open(o, "system", "Bench_pw1", ConnectMode::Normal);
        s->prepare("create table bench (id number(10) primary key, name varchar2(40), "
                   "amount number(12,2), created date)")
            ->execute();
        auto t0 = Clock::now();
        auto ins = s->prepare("insert into bench values (:1, :2, :3, :4)");
        for (long i = 0; i < rows; ++i) {
            ins->bind(1, Value(std::int64_t(i)));
            ins->bind(2, Value("name number " + std::to_string(i)));
            ins->bind(3, Value(double(i % 1000) + 0.25));
            // The year runs from 2000 to 2019, the month from 1 to 12 and the day from 1 to 28, so
            // every date is valid in any month.
            ins->bind(4, Value(DateTime{2000 + int(i % 20), 1 + int(i % 12), 1 + int(i % 28), 12, 0,
                                        0, 0}));
            ins->execute();
        }
        s->commit();
        std::printf("insert: %ld rows in %.2f s (%.0f rows/s)\n", rows, seconds(t0),
                    rows / seconds(t0));

        // The engine keeps table BENCH in an SQLite table named T followed by its object id, read
        // here from user_objects, so the raw loop below can read the same rows.
        auto id = s->prepare("select object_id from user_objects where object_name = 'BENCH'");
        id->execute();
        id->fetch();
        const std::string table = "T" + std::to_string(std::get<std::int64_t>(id->value(0).v));

        // engine
        t0 = Clock::now();
        auto q = s->prepare("select id, name, amount, created from bench");
        q->execute();
        long n = 0;
        while (q->fetch()) {
            ++n;
            // Each id read by the engine is added here and subtracted in the sqlite3 loop. A
            // nonzero checksum at exit means the two reads saw different ids.
            checksum += std::get<std::int64_t>(q->value(0).v);
        }
        double engineTime = seconds(t0);

        // sqlite3 directly on the same file
        sqlite3* db = nullptr;
        // The file is opened read-only after the commit, so the raw read sees every inserted row.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        t0 = Clock::now();
        std::string sql = "SELECT ID, NAME, AMOUNT, CREATED FROM \"" + table + "\"";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        long m = 0;
        // The other three columns are fetched and discarded, so the raw loop also pays the
        // per-column conversion.
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++m;
            checksum -= sqlite3_column_int64(st, 0);
            (void)sqlite3_column_text(st, 1);
            (void)sqlite3_column_double(st, 2);
            (void)sqlite3_column_text(st, 3);
        }
        double rawTime = seconds(t0);
        sqlite3_finalize(st);
        sqlite3_close(db);

        std::printf("engine fetch: %ld rows in %.3f s (%.0f rows/s)\n", n, engineTime,
                    n / engineTime);
        std::printf("sqlite3 C API: %ld rows in %.3f s (%.0f rows/s)\n", m, rawTime, m / rawTime);
        std::printf("ratio engine/sqlite3 time: %.2f\n", engineTime / rawTime);
    } catch (const OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    // Exits 1 when the checksum shows that the two reads disagreed.
    return checksum == 0 ? 0 : 1;
}
