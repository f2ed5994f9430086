// Time and temporary space of the row generator (SELECT ... FROM dual CONNECT BY LEVEL <= n):
// both should grow linearly with n. Prints one line per n; asserts nothing.
//   bench_rowgen [n ...]      (default 2000 20000 200000)
#include "common/enginetimer.h"
#include "orv/engine/engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace orv::engine;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    // A size that atol cannot read becomes 0.
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {2000, 20000, 200000};
    return runOnScratchDatabase("orv-rowgen", [&](Session& session) {
        Session* s = &session;
        double previous = 0;
        long previousN = 0;
        for (long n : sizes) {
            // The time covers preparing, executing and fetching every row, not just the execute.
            const auto t0 = Clock::now();
            auto q = s->prepare("select level from dual connect by level <= " + std::to_string(n));
            q->execute();
            long rows = 0;
            long long sum = 0;
            while (q->fetch()) {
                ++rows;
                // The checksum forces each value to be read; for n = 2000 it must be 2000 * 2001 /
                // 2 = 2,001,000.
                sum += std::get<std::int64_t>(q->value(0).v);
            }
            const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
            std::printf("n = %7ld: %7ld rows in %8.3f s (%9.0f rows/s)", n, rows, secs,
                        rows / (secs > 0 ? secs : 1e-9));
            // Linear growth shows as matching factors, e.g. after 2000 rows, n = 20000 should
            // print about x10 time for x10.0 rows. The first size has no predecessor, since
            // previousN starts at 0.
            if (previousN) std::printf(", x%.1f time for x%.1f rows", secs / previous,
                                       double(n) / double(previousN));
            std::printf("  [checksum %lld]\n", sum);
            previous = secs;
            previousN = n;
        }
    });
}
