// What the change journal costs: a 1,000,000-row INSERT ... SELECT committed with and without it,
// on fresh databases, printed side by side (goal: under 30% slower with it). Asserts nothing.
//   bench_journal [rows]
#include "orv/engine/engine.h"

#include "common/benchclock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

struct Took {
    double wall = 0, cpu = 0;
    double megabytes = 0; // the database and its WAL after the commit
};

double megabytesOf(const std::string& path) {
    double total = 0;
    for (const std::string& f : {path, path + "-wal"}) {
        std::error_code ec;
        const auto n = std::filesystem::file_size(f, ec);
        if (!ec) total += double(n);
    }
    return total / 1e6;
}

Took insertRows(const std::string& path, long rows, bool journal) {
    orv::engine::OpenOptions o;
    o.path = path;
    o.createIfMissing = true;
    // the engine's measuring switch: sessions opened from here on leave the journal out
    if (journal)
        ::unsetenv("ORV_CHANGE_JOURNAL");
    else
        ::setenv("ORV_CHANGE_JOURNAL", "off", 1);
    auto s = orv::engine::Session::open(o, "sys", "Bench_pw1", orv::engine::ConnectMode::SysDba);
    s->prepare("create table j (id number, name varchar2(40), amount number, created date)")
        ->execute();
    const auto t0 = Clock::now();
    const double c0 = cpuSeconds();
    // a thousand by a thousand: one CONNECT BY of a million rows is past the engine's limit
    const long outer = (rows + 999) / 1000;
    s->prepare("insert into j select (x.a - 1) * 1000 + y.b, 'row ' || y.b, y.b * 1.5, sysdate "
               "from (select level a from dual connect by level <= " + std::to_string(outer) +
               ") x, (select level b from dual connect by level <= 1000) y")
        ->execute();
    s->commit();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = cpuSeconds() - c0;
    return {wall, cpu, megabytesOf(path)};
}

} // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orv_bench_journal_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    try {
        const Took off = insertRows((dir / "off.odb").string(), rows, false);
        const Took on = insertRows((dir / "on.odb").string(), rows, true);
        std::printf("%ld rows inserted and committed (load average %s)\n", rows,
                    loadAverage().c_str());
        std::printf("  without the journal: %.2f s (processor %.2f s; files %.1f MB)\n", off.wall,
                    off.cpu, off.megabytes);
        std::printf("  with the journal:    %.2f s (processor %.2f s; files %.1f MB)\n", on.wall,
                    on.cpu, on.megabytes);
        std::printf("  overhead:            %.1f %% (processor %.1f %%; goal: under 30 %%)\n",
                    (on.wall / off.wall - 1) * 100, (on.cpu / off.cpu - 1) * 100);
    } catch (const orv::engine::OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
