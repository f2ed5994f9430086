// Timing a query on the engine's own interface, for the engine benchmarks. Header-only.
#pragma once

#include "orv/engine/engine.h"

#include <chrono>
#include <string>

// Seconds to run a query and fetch every row; the rows counted in `rows`, the first row's
// first value in `first` when given.
inline double timedQuery(orv::engine::Session& s, const std::string& sql, long* rows,
                         orv::engine::Value* first = nullptr) {
    const auto t0 = std::chrono::steady_clock::now();
    auto q = s.prepare(sql);
    q->execute();
    *rows = 0;
    while (q->fetch())
        if (++*rows == 1 && first) *first = q->value(0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
