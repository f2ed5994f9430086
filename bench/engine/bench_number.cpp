// NUMBER arithmetic and aggregates over n rows (default 1,000,000): sums of products of whole
// quantities and two-decimal prices, sums and averages of the prices, integer sums, a range
// filter on the prices, and the plain read of the same rows for scale. Prints the times (wall
// clock and the process's processor time, which other programs on the machine disturb less) and
// the load average; asserts nothing.
//   bench_number [n]
#include "common/enginetimer.h"
#include "orv/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace orv::engine;

namespace {

std::string text(const Value& v) {
    switch (v.v.index()) {
    case 1:
        return std::to_string(std::get<1>(v.v));
    case 2: {
        char b[40];
        std::snprintf(b, sizeof b, "%.17g", std::get<2>(v.v));
        return b;
    }
    case 3:
        return std::get<3>(v.v);
    default:
        return "?";
    }
}

} // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    return runOnScratchDatabase("orv-number", [&](Session& session) {
        Session* s = &session;
        s->prepare("create table items (id number, qty number(6), price number(8,2))")->execute();
        fillInSlices(*s, "items", n, [](const std::string& id) {
            return id + ", mod(" + id + ", 7) + 1, (mod(" + id + " * 7919, 100000) + 1) / 100";
        });
        s->commit();
        const struct {
            const char* name;
            const char* sql;
        } runs[] = {
            {"plain read", "select id, qty, price from items"},
            {"SUM(qty * price)", "select sum(qty * price) from items"},
            {"SUM(price), AVG(price)", "select sum(price), avg(price) from items"},
            {"SUM(id) (integers)", "select sum(id) from items"},
            {"COUNT where price > x", "select count(*) from items where price > 500.5"},
            {"price * 1.1 read", "select price * 1.1 from items"},
        };
        std::printf("load average %s\n", loadAverage().c_str());
        for (const auto& r : runs) {
            long rows = 0;
            Value first;
            double cpu = 0;
            const double secs = timedQuery(*s, r.sql, &rows, &first, &cpu);
            std::printf("%-24s %8.3f s  processor %8.3f s  %8ld rows  first %s\n", r.name, secs,
                        cpu, rows, text(first).c_str());
        }
    });
}
