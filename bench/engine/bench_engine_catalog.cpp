// Time of the table and index cache loads (the LoadTables and LoadIndexes queries the object
// managers send) on schemas of growing size, per 1,000 objects; and the per-statement cost of
// preparing a typical dictionary query. Prints, asserts nothing.
//   bench_engine_catalog [tables ...]   (default: 2000 20000; 200000 takes a long time to build)
// The database is made on /dev/shm when it exists, so that building it is not a disk benchmark.
#include "orv/engine/engine.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace orv::engine;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The LoadTables query for one owner, as the table manager writes it.
const char* kLoadTables =
    "select a.table_name, a.owner, a.tablespace_name, a.cluster_name, a.pct_free, a.pct_used, "
    "a.initial_extent,a.next_extent, a.min_extents, a.max_extents, a.pct_increase, "
    "decode(a.logging,'NO','N','YES','Y'),a.num_rows,a.avg_space, a.chain_cnt, a.avg_row_len, "
    "trim(a.cache), a.last_analyzed, decode(a.partitioned, 'NO','N','YES','Y'), "
    "trim(a.temporary), nvl(a.sample_size,-1), nvl(a.blocks,-1), nvl(a.empty_blocks,-1), "
    "b.def_tablespace_name from all_tables a, (select owner, table_name, def_tablespace_name "
    "from all_part_tables) b where a.OWNER = b.owner(+) and  a.TABLE_NAME = b.table_name(+) and "
    "a.owner='BENCH'order by a.table_name";

// The LoadIndexes query for one owner, as the index manager writes it.
const char* kLoadIndexes =
    "select a.index_name, a.owner, a.table_name, a.uniqueness, a.tablespace_name, a.index_type, "
    "a.pct_free,\nnvl(a.pct_threshold, -1), a.initial_extent, nvl(a.next_extent,-1), "
    "a.min_extents, a.max_extents, a.pct_increase,\na.logging, nvl(a.num_rows,0), "
    "nvl(a.distinct_keys,-1), nvl(a.leaf_blocks, -1), nvl(a.avg_leaf_blocks_per_key,-1),\n"
    "nvl(a.avg_data_blocks_per_key, -1),\na.status, nvl(a.sample_size,-1), a.last_analyzed, "
    "a.partitioned\nfrom all_indexes a\nwhere a.tablespace_name is not null and ((a.index_type "
    "like '%NORMAL%') or (a.index_type like '%BITMAP%') or (a.index_type like '%UNIQUE%'))\n"
    "and a.owner='BENCH'\norder by a.owner desc,a.index_name";

// A typical dictionary read of an object window.
const char* kColumns =
    "select a.column_name, a.data_type, \ndecode(a.data_type,'NUMBER','('||"
    "nvl(to_char(a.data_precision),'*')||','||nvl(a.data_scale,0)||')','DATE','',\n'BLOB','',\n"
    "'CLOB','',\n'NCLOB','',\n'LONG','','('||a.data_length||')'),\na.data_default\n from "
    "all_tab_columns a \n where a.owner = :powner and a.table_name = :ptable\n order by "
    "a.column_id";

void run(Session& s, const std::string& sql) {
    s.prepare(sql)->execute();
}

long drain(Session& s, const char* sql) {
    auto st = s.prepare(sql);
    st->execute();
    long n = 0;
    while (st->fetch())
        ++n;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {2000, 20000};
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

        long made = 0;
        std::printf("%10s %12s %14s %12s %14s %10s\n", "objects", "tables ms", "ms/1000 tables",
                    "indexes ms", "ms/1000 idx", "build s");
        for (long want : sizes) {
            auto b0 = Clock::now();
            for (; made < want; ++made) {
                const std::string n = std::to_string(made);
                run(*s, "create table t" + n + " (id number(10), name varchar2(30))");
                run(*s, "create index i" + n + " on t" + n + " (name)");
            }
            const double build = seconds(b0);
            // each load once to warm the statement path, then timed
            drain(*s, kLoadTables);
            auto t0 = Clock::now();
            const long tables = drain(*s, kLoadTables);
            const double tt = seconds(t0) * 1000;
            drain(*s, kLoadIndexes);
            t0 = Clock::now();
            const long indexes = drain(*s, kLoadIndexes);
            const double it = seconds(t0) * 1000;
            std::printf("%10ld %12.1f %14.2f %12.1f %14.2f %10.1f\n", want, tt,
                        tt * 1000.0 / double(tables ? tables : 1), it,
                        it * 1000.0 / double(indexes ? indexes : 1), build);
            std::fflush(stdout);
            if (tables != want || indexes != want) {
                std::printf("  (read %ld tables and %ld indexes)\n", tables, indexes);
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
    std::filesystem::remove_all(dir);
    return status;
}
