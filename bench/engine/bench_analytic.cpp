// Analytic functions against the plain ORDER BY of the same rows, and an aggregate over them:
// a table of n rows (default 1,000,000) is read sorted, then with ROW_NUMBER, a running SUM
// and LAG over partitions, then grouped. Prints the times and their ratios; asserts nothing.
//   bench_analytic [n]
#include "common/enginetimer.h"
#include "orv/engine/engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace orv::engine;

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    return runOnScratchDatabase("orv-analytic", [&](Session& session) {
        Session* s = &session;
        s->prepare("create table t (id number, grp number, amount number(10,2))")->execute();
        fillInSlices(*s, "t", n, [](const std::string& id) {
            return id + ", mod(" + id + ", 100), mod(" + id + " * 7919, 100000) / 100";
        });
        s->commit();
        long rows = 0;
        const double plain = timedQuery(*s, "select id, grp, amount from t order by grp, amount", &rows);
        std::printf("plain ORDER BY           %8.3f s  %ld rows\n", plain, rows);
        const struct {
            const char* name;
            const char* sql;
        } runs[] = {
            {"ROW_NUMBER by partition",
             "select id, row_number() over (partition by grp order by amount) from t"},
            {"running SUM",
             "select id, sum(amount) over (partition by grp order by amount rows between "
             "unbounded preceding and current row) from t"},
            {"LAG",
             "select id, lag(amount) over (partition by grp order by amount) from t"},
            {"GROUP BY with VARIANCE",
             "select grp, sum(amount), variance(amount) from t group by grp"},
        };
        for (const auto& r : runs) {
            const double secs = timedQuery(*s, r.sql, &rows);
            std::printf("%-24s %8.3f s  %ld rows  x%.2f of the plain ORDER BY\n", r.name, secs,
                        rows, secs / (plain > 0 ? plain : 1e-9));
        }
    });
}
