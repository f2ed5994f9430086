// Cost of building a large schema and of the dictionary reads the object managers send over it.
// For each size it builds the schema up to that many tables (each with a system-named primary
// key, a NOT NULL column, a foreign key to the table before it and one index) and prints:
//   - the DDL cost per 1,000 tables (with their indexes) of the last chunk built, which stays
//     flat when DDL cost does not grow with the schema; next to it, what the same SQLite tables
//     and indexes cost when made through the sqlite3 C API on the same file (SQLite itself reads
//     its whole schema table for every CREATE, so that part grows with the schema);
//   - the table cache load (LoadTables) and the index cache load (LoadIndexes), in ms and per
//     1,000 objects, and their time as a share of 300 ms for 20,000 objects; the rows are taken
//     through the row sink, as the access layer takes them; beside them the load of every
//     owner's tables, which the object tree sends;
//   - the per-table constraint query (QTabConstr) averaged over tables spread across the schema.
// Then the per-statement cost of preparing a typical dictionary query. Prints, asserts nothing.
//   bench_engine_catalog [tables ...]   (default: 2000 20000)
// A size written as e.g. 200000x is reached by copying the catalog rows of the tables already
// built instead of running DDL (its DDL column then shows 0).
// The database is made on /dev/shm when it exists, so that building it is not a disk benchmark.
// ORV_BENCH_KEEP=1 leaves it there (its path is printed), to study the queries' plans on it;
//   bench_engine_catalog --loads FILE   times only the three cache loads on such a kept file.
#include "common/benchclock.h"
#include "core/managers/indexes.h"
#include "core/managers/tables.h"
#include "orv/engine/engine.h"
#include "orv/engine/rowsink.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using namespace orv::engine;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string text(const QString& sql) {
    return sql.toStdString();
}

// The cache loads of the table and index managers for one owner, from their builders.
const std::string kLoadTables = text(TOTables::LoadTablesSql(QStringLiteral("BENCH")));
const std::string kLoadIndexes = text(TOIndexes::LoadIndexesSql(QStringLiteral("BENCH")));
// The object tree loads every owner's tables at once.
const std::string kLoadAllTables = text(TOTables::LoadTablesSql(QString()));

// The constraint query of the table DDL text as it was first written, bound per table: the
// baseline of the ordered one below, which the table manager builds.
const char* kTabConstr =
    "select 'CONSTRAINT \"'||a.constraint_name||'\" '||\n"
    "decode(a.constraint_type,\n"
    "  'P','PRIMARY KEY(\"'||c.column_name||'\")',\n"
    "  'C', 'CHECK',\n"
    "  'R','FOREIGN KEY(',\n"
    "  'U','UNIQUE(\"'||c.column_name||'\")', a.constraint_type),\n"
    "  a.search_condition, ya.aa, c.column_name, f.column_name, a.constraint_type,\n"
    "  f.owner, f.table_name\n"
    "from all_constraints a, all_cons_columns c, all_cons_columns f,\n"
    "(\n"
    "  select a.constraint_name, count(a.constraint_name) aa from\n"
    "    all_constraints a, all_cons_columns c, all_cons_columns f\n"
    "  where a.owner = :powner and a.table_name = :ptable\n"
    "    and a.owner = c.owner and a.constraint_name = c.constraint_name\n"
    "    and a.r_constraint_name = f.constraint_name(+)\n"
    "  group by a.constraint_name\n"
    ") ya\n"
    "where a.owner = :powner and a.table_name = :ptable\n"
    "and ya.constraint_name = a.CONSTRAINT_NAME\n"
    "and a.owner = c.owner and a.constraint_name = c.constraint_name and a.r_constraint_name = "
    "f.constraint_name(+)";

// The same query as the table manager sends it (outer joins for checks without columns, key
// columns paired by position, rows ordered).
const std::string kTabConstrOrdered = text(TOTables::DdlConstraintsSql());

// A typical dictionary read of an object window (the assistant's column list, composed there).
const char* kColumns =
    "select a.column_name, a.data_type, \ndecode(a.data_type,'NUMBER','('||"
    "nvl(to_char(a.data_precision),'*')||','||nvl(a.data_scale,0)||')','DATE','',\n'BLOB','',\n"
    "'CLOB','',\n'NCLOB','',\n'LONG','','('||a.data_length||')'),\na.data_default\n from "
    "all_tab_columns a \n where a.owner = :powner and a.table_name = :ptable\n order by "
    "a.column_id";

void run(Session& s, const std::string& sql) {
    s.prepare(sql)->execute();
}

// Takes every cell as the access layer's row store does (through the row sink, no Value per
// cell), keeping only a sum so that nothing is optimised away.
class CountingSink : public RowSink {
public:
    void row() override { ++rows; }
    void null(int) override {}
    void integer(int, std::int64_t v) override { sum += std::uint64_t(v); }
    void real(int, double v) override { sum += std::uint64_t(v); }
    void text(int, std::string_view v) override { sum += v.size(); }
    void date(int, const DateTime& v) override { sum += std::uint64_t(v.day); }
    void value(int, const Value&) override { ++sum; }
    long rows = 0;
    std::uint64_t sum = 0;
};

long drain(Session& s, const std::string& sql) {
    auto st = s.prepare(sql);
    st->execute();
    CountingSink sink;
    while (fetchInto(*st, sink, 1000) > 0) {
    }
    return sink.rows;
}

// Best of three runs, in ms, with the processor time of that run in cpuMs; the first run also
// warms the statement path.
double timeLoad(Session& s, const std::string& sql, long& rows, double& cpuMs) {
    rows = drain(s, sql);
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        auto t0 = Clock::now();
        const double c0 = cpuSeconds();
        rows = drain(s, sql);
        const double ms = seconds(t0) * 1000;
        if (ms < best) {
            best = ms;
            cpuMs = (cpuSeconds() - c0) * 1000;
        }
    }
    return best;
}

// Mean ms of the constraint query per table over tables spread across the schema; the rows of
// each table are counted so that a broken join shows.
double timeConstraints(Session& s, const std::string& sql, long tables, long& rows) {
    const long probes = std::min<long>(tables, 200);
    auto st = s.prepare(sql);
    rows = 0;
    auto t0 = Clock::now();
    for (long i = 0; i < probes; ++i) {
        st->bind("powner", Value("BENCH"));
        st->bind("ptable", Value("T" + std::to_string(i * tables / probes)));
        st->execute();
        while (st->fetch())
            ++rows;
    }
    return seconds(t0) * 1000 / double(probes);
}

// ms per 1,000 tables of a table, a unique and a plain index made with the sqlite3 C API on the
// same file, in one transaction each as the engine's DDL does; they are dropped afterwards.
double rawSqliteDdl(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_busy_timeout(db, 5000);
    const int n = 100;
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        sqlite3_exec(db,
                     ("BEGIN IMMEDIATE; CREATE TABLE zraw" + k + "(id NUMERIC NOT NULL, name TEXT);" +
                      "CREATE UNIQUE INDEX zrawk" + k + " ON zraw" + k + "(id);" +
                      "CREATE INDEX zrawi" + k + " ON zraw" + k + "(name); COMMIT")
                         .c_str(),
                     nullptr, nullptr, nullptr);
    }
    const double ms = seconds(t0) * 1e6 / n;
    for (int i = 0; i < n; ++i)
        sqlite3_exec(db, ("DROP TABLE zraw" + std::to_string(i)).c_str(), nullptr, nullptr,
                     nullptr);
    sqlite3_close(db);
    return ms;
}

bool execRaw(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return true;
    std::fprintf(stderr, "copy failed: %s\n", err ? err : "?");
    sqlite3_free(err);
    return false;
}

long scalar(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    long v = 0;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = long(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return v;
}

// Grows the schema from `made` to `want` tables by copying the catalog rows of the tables built
// so far (objects, columns, storage, indexes, constraints), as if the same DDL had run again
// under new names: T<n> and I<n> continue their numbering, system names get a suffix. The
// SQLite tables behind the copies are not made, since the loads read only the catalog; this is
// what lets a schema of 200,000 tables be measured at all (each real CREATE costs SQLite a scan
// of its whole schema). `want` must be a multiple of `made`.
bool copyCatalog(const std::string& path, long made, long want) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    const std::string owner = "(SELECT id FROM orv_user WHERE name = 'BENCH')";
    const long objSpan = scalar(db, "SELECT max(id) + 1 FROM orv_obj");
    const long conSpan = scalar(db, "SELECT max(id) + 1 FROM orv_con");
    const std::string objs = "(SELECT id FROM orv_obj WHERE owner = " + owner + ")";
    const std::string cons = "(SELECT id FROM orv_con WHERE owner = " + owner + ")";
    bool ok = execRaw(db, "BEGIN IMMEDIATE");
    for (long r = 1; ok && r < want / made; ++r) {
        const std::string o = std::to_string(r * objSpan), c = std::to_string(r * conSpan);
        const std::string shift = std::to_string(r * made), tag = "'$" + shift + "'";
        ok = execRaw(db, "INSERT INTO orv_obj SELECT id + " + o + ", owner, CASE WHEN type IN "
                         "('TABLE', 'INDEX') AND name GLOB '[TI][0-9]*' THEN substr(name, 1, 1) "
                         "|| (CAST(substr(name, 2) AS INTEGER) + " + shift + ") ELSE name || " +
                         tag + " END, type, namespace, created, last_ddl, status, storage, ts "
                         "FROM orv_obj WHERE owner = " + owner + " AND id < " +
                         std::to_string(objSpan)) &&
             execRaw(db, "INSERT INTO orv_col SELECT obj + " + o + ", col, name, type, length, "
                         "precision, scale, nullable, default_sql FROM orv_col WHERE obj IN " +
                         objs + " AND obj < " + std::to_string(objSpan)) &&
             execRaw(db, "CREATE TEMP TABLE IF NOT EXISTS seg_copy AS SELECT * FROM orv_seg "
                         "WHERE 0; DELETE FROM seg_copy; INSERT INTO seg_copy SELECT * FROM "
                         "orv_seg WHERE obj IN " + objs + " AND obj < " + std::to_string(objSpan) +
                         "; UPDATE seg_copy SET obj = obj + " + o + "; INSERT INTO orv_seg "
                         "SELECT * FROM seg_copy") &&
             execRaw(db, "INSERT INTO orv_ind SELECT obj + " + o + ", tab + " + o + ", "
                         "uniqueness, index_type, con + " + c + " FROM orv_ind WHERE obj IN " +
                         objs + " AND obj < " + std::to_string(objSpan)) &&
             execRaw(db, "INSERT INTO orv_icol SELECT obj + " + o + ", pos, name, descend FROM "
                         "orv_icol WHERE obj IN " + objs + " AND obj < " +
                         std::to_string(objSpan)) &&
             execRaw(db, "INSERT INTO orv_con SELECT id + " + c + ", owner, name || " + tag +
                         ", obj + " + o + ", type, cols, ref_con + " + c + ", delete_rule, "
                         "search_condition, generated FROM orv_con WHERE owner = " + owner +
                         " AND id < " + std::to_string(conSpan)) &&
             execRaw(db, "INSERT INTO orv_ccol SELECT con + " + c + ", pos, name FROM orv_ccol "
                         "WHERE con IN " + cons + " AND con < " + std::to_string(conSpan)) &&
             execRaw(db, "CREATE TEMP TABLE IF NOT EXISTS cst_copy AS SELECT * FROM orv_constate "
                         "WHERE 0; DELETE FROM cst_copy; INSERT INTO cst_copy SELECT * FROM "
                         "orv_constate WHERE con IN " + cons + " AND con < " +
                         std::to_string(conSpan) + "; UPDATE cst_copy SET con = con + " + c +
                         "; INSERT INTO orv_constate SELECT * FROM cst_copy");
    }
    ok = ok && execRaw(db, "COMMIT");
    if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

void makeTable(Session& s, long n) {
    const std::string id = std::to_string(n);
    std::string sql = "create table t" + id +
                      " (id number(10) primary key, name varchar2(30) not null, parent number(10)";
    if (n > 0) sql += " references t" + std::to_string(n - 1) + " (id)";
    run(s, sql + ")");
    run(s, "create index i" + id + " on t" + id + " (name)");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--loads") {
        OpenOptions o;
        o.path = argv[2];
        try {
            auto s = Session::open(o, "bench", "Bench_pw1", ConnectMode::Normal);
            for (const auto& [name, sql] : {std::pair{"tables", &kLoadTables},
                                            std::pair{"indexes", &kLoadIndexes},
                                            std::pair{"every owner's tables", &kLoadAllTables}}) {
                long rows = 0;
                double cpu = 0;
                const double ms = timeLoad(*s, *sql, rows, cpu);
                std::printf("%s: %ld rows, %.1f ms (processor %.1f ms)\n", name, rows, ms, cpu);
            }
        } catch (const OraError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    // a size ending in 'x' is reached by copying the catalog rows (see copyCatalog)
    std::vector<long> sizes;
    std::vector<bool> copied;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atol(argv[i]));
        copied.push_back(std::string(argv[i]).back() == 'x');
    }
    if (sizes.empty()) {
        sizes = {2000, 20000};
        copied = {false, false};
    }
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const auto dir = base / ("orv-bench-catalog-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int status = 0;
    try {
        OpenOptions o;
        o.path = (dir / "catalog.odb").string();
        o.createIfMissing = true;
        auto sys = Session::open(o, "system", "Bench_pw1", ConnectMode::Normal);
        run(*sys, "create user bench identified by Bench_pw1");
        run(*sys, "grant connect, resource to bench");
        sys.reset();
        auto s = Session::open(o, "bench", "Bench_pw1", ConnectMode::Normal);

        std::printf("Each table: system-named primary key, NOT NULL column, foreign key, one "
                    "index (plus the key's). 'goal' = time scaled to 20,000 objects / 300 ms.\n");
        std::printf("%8s %11s %11s %9s %9s %6s %9s %9s %6s %10s %10s %8s\n", "tables", "DDL ms/1k",
                    "sqlite ms/1k",
                    "tables ms", "ms/1k", "goal", "index ms", "ms/1k", "goal", "constr ms",
                    "ordered ms", "build s");
        long made = 0;
        for (size_t k = 0; k < sizes.size(); ++k) {
            const long want = sizes[k];
            const long chunk = std::min<long>(1000, want - made);
            auto b0 = Clock::now();
            Clock::time_point c0 = b0;
            double perK = 0;
            if (copied[k]) {
                if (made == 0 || want % made != 0) {
                    std::fprintf(stderr, "%ldx: a copied size must be a multiple of the tables "
                                         "built before it\n", want);
                    status = 2;
                    break;
                }
                s.reset();
                if (!copyCatalog(o.path, made, want)) {
                    status = 1;
                    break;
                }
                made = want;
                s = Session::open(o, "bench", "Bench_pw1", ConnectMode::Normal);
            } else {
                for (; made < want; ++made) {
                    if (made == want - chunk) c0 = Clock::now();
                    makeTable(*s, made);
                }
                perK = chunk > 0 ? seconds(c0) * 1e6 / double(chunk) : 0;
            }
            const double build = seconds(b0);
            long tables = 0, indexes = 0, crows = 0, orows = 0;
            double tcpu = 0, icpu = 0;
            const double tt = timeLoad(*s, kLoadTables, tables, tcpu);
            const double it = timeLoad(*s, kLoadIndexes, indexes, icpu);
            long allTables = 0;
            double acpu = 0;
            const double at = timeLoad(*s, kLoadAllTables, allTables, acpu);
            const double ct = timeConstraints(*s, kTabConstr, want, crows);
            const double ot = timeConstraints(*s, kTabConstrOrdered, want, orows);
            const double tk = tt * 1000.0 / double(tables ? tables : 1);
            const double ik = it * 1000.0 / double(indexes ? indexes : 1);
            const double raw = rawSqliteDdl(o.path);
            std::printf(
                "%8ld %11.0f %11.0f %9.1f %9.2f %6.2f %9.1f %9.2f %6.2f %10.3f %10.3f %8.1f\n", want,
                perK, raw, tt, tk, tk * 20 / 300, it, ik, ik * 20 / 300, ct, ot, build);
            std::printf("  processor ms: tables %.1f, indexes %.1f; every owner's %ld tables "
                        "%.1f ms (processor %.1f) (load average %s)\n",
                        tcpu, icpu, allTables, at, acpu, loadAverage().c_str());
            std::fflush(stdout);
            // each table has its own index and the one behind its primary key
            if (tables != want || indexes != 2 * want) {
                std::printf("  (read %ld tables and %ld indexes)\n", tables, indexes);
                status = 1;
            }
            if (crows == 0 || orows == 0) {
                std::printf("  (constraint queries read %ld and %ld rows)\n", crows, orows);
                status = 1;
            }
        }

        // prepare + execute + fetch of one dictionary query, again and again
        const int rounds = 2000;
        auto t0 = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            auto st = s->prepare(kColumns);
            st->bind("powner", Value("BENCH"));
            st->bind("ptable", Value("T" + std::to_string(i % 100)));
            st->execute();
            while (st->fetch()) {
            }
        }
        const double each = seconds(t0) * 1e6 / rounds;
        auto st = s->prepare(kColumns);
        t0 = Clock::now();
        for (int i = 0; i < rounds; ++i) {
            st->bind("powner", Value("BENCH"));
            st->bind("ptable", Value("T" + std::to_string(i % 100)));
            st->execute();
            while (st->fetch()) {
            }
        }
        const double reused = seconds(t0) * 1e6 / rounds;
        std::printf("dictionary query (all_tab_columns): %.0f us prepared each time, %.0f us "
                    "re-executed; per-statement overhead %.0f us\n",
                    each, reused, each - reused);
    } catch (const OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    if (std::getenv("ORV_BENCH_KEEP"))
        std::printf("kept: %s\n", (dir / "catalog.odb").c_str());
    else
        std::filesystem::remove_all(dir);
    return status;
}
