// Timing a query on the engine's own interface, for the engine benchmarks. Header-only.
#pragma once

#include "common/benchclock.h"
#include "orv/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

// Seconds to run a query and fetch every row; the rows counted in `rows`, the first row's
// first value in `first` and the process's processor seconds in `cpu` when given.
inline double timedQuery(orv::engine::Session& s, const std::string& sql, long* rows,
                         orv::engine::Value* first = nullptr, double* cpu = nullptr) {
    const double c0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    auto q = s.prepare(sql);
    q->execute();
    *rows = 0;
    while (q->fetch())
        if (++*rows == 1 && first) *first = q->value(0);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (cpu) *cpu = cpuSeconds() - c0;
    return secs;
}

// Inserts n generated rows into a table in slices of 100,000 (the row generator keeps its rows
// in memory). `select` gets the row number's SQL text and returns the select list.
inline void fillInSlices(orv::engine::Session& s, const std::string& table, long n,
                         const std::function<std::string(const std::string&)>& select) {
    for (long from = 0; from < n; from += 100000) {
        const std::string id = "(level + " + std::to_string(from) + ")";
        s.prepare("insert into " + table + " select " + select(id) +
                  " from dual connect by level <= " + std::to_string(std::min(100000L, n - from)))
            ->execute();
    }
}

// Runs the body on a new database in a private temporary folder, as SYSTEM, and removes the
// folder afterwards; an Oracle error is printed and gives exit status 1.
inline int runOnScratchDatabase(const std::string& tag,
                                const std::function<void(orv::engine::Session&)>& body) {
    auto dir = std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int rc = 0;
    try {
        orv::engine::OpenOptions o;
        o.path = (dir / "bench.db").string();
        o.createIfMissing = true;
        auto s = orv::engine::Session::open(o, "system", "Bench_pw1",
                                            orv::engine::ConnectMode::Normal);
        body(*s);
    } catch (const orv::engine::OraError& e) {
        std::fprintf(stderr, "ORA-%05d: %s\n", e.code(), e.text().c_str());
        rc = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
