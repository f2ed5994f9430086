// PL/SQL interpreter speed: a loop of arithmetic and assignments, and a loop calling a stored
// function, each beside the same work done by SQL over a generated row source in the same
// engine. Prints iterations per second; asserts nothing.
//   bench_plsql [loop iterations] [function calls]   (default 1000000 and 100000)
#include "orv/engine/engine.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using Clock = std::chrono::steady_clock;
using namespace orv::engine;

namespace {

// Converts the time since a steady-clock point into seconds, the unit every report line below
// uses.
double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Prints the label, the count, the time and the rate; a zero time prints a rate of 0 instead of
// dividing by zero.
void report(const char* what, long n, double s) {
    std::printf("%-48s %9ld in %7.3f s  %12.0f /s\n", what, n, s, s > 0 ? n / s : 0.0);
}

// Gets a result as text either way a statement gives one: for a SELECT, the first column of the
// first row if it is an integer or a double (other kinds leave it empty); then every line the
// statement wrote through dbms_output, which is how the PL/SQL blocks below report their sum.
std::string run(Session& s, const std::string& sql) {
    auto st = s.prepare(sql);
    st->execute();
    std::string out;
    if (st->kind() == StatementKind::Select && st->fetch()) {
        const Value& v = st->value(0);
        if (auto* i = std::get_if<std::int64_t>(&v.v)) out = std::to_string(*i);
        if (auto* d = std::get_if<double>(&v.v)) out = std::to_string(*d);
    }
    for (const auto& line : st->takeOutput())
        out += line;
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const long loops = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long calls = argc > 2 ? std::atol(argv[2]) : 100000;
    // The directory is named after the system clock count, so repeated runs get separate
    // databases; it is removed on both the normal and the error exit.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bench_plsql_" +
                      std::to_string(std::chrono::system_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    try {
        OpenOptions o;
        o.path = (dir / "plsql.db").string();
        o.createIfMissing = true;
        auto s = Session::open(o, "system", "Bench_pw1", ConnectMode::Normal);
        // The function is created before any clock starts, so its creation is in neither timing.
        run(*s, "create or replace function twice(n number) return number is "
                "begin return n * 2; end;");
        const std::string n = std::to_string(loops), c = std::to_string(calls);

        auto t0 = Clock::now();
        // x sums mod(i, 7) * 2 for i from 1 to n; put_line hands the total back through run so it
        // can be checked against the SQL result.
        std::string r = run(*s, "declare x number := 0; begin for i in 1 .. " + n +
                                    " loop x := x + mod(i, 7) * 2; end loop; "
                                    "dbms_output.put_line(x); end;");
        report("PL/SQL loop, arithmetic and assignment", loops, seconds(t0));
        // the row source: two generated sets joined, as CONNECT BY alone stops short of a million
        auto rowSource = [](long count, const std::string& value) {
            // side is floor(sqrt(count)) + 1, so side squared exceeds count. Each pair (a, b),
            // both from 0 to side - 1, gives a distinct a * side + b, and the filter keeps exactly
            // the values below count. For 1,000,000: side 1001, 1,002,001 pairs, 1,000,000 kept.
            const std::string side = std::to_string(long(std::sqrt(double(count))) + 1);
            return "select sum(" + value +
                   ") from (select level - 1 a from dual connect by level "
                   "<= " +
                   side + ") x, (select level - 1 b from dual connect by level <= " + side +
                   ") y where x.a * " + side + " + y.b < " + std::to_string(count);
        };
        // Recomputes the same side as rowSource, giving the 1-based i of the PL/SQL loop, so both
        // sums cover 1 .. count and must agree.
        auto index = [](long count) {
            return "(x.a * " + std::to_string(long(std::sqrt(double(count))) + 1) + " + y.b + 1)";
        };
        t0 = Clock::now();
        std::string q = run(*s, rowSource(loops, "mod(" + index(loops) + ", 7) * 2"));
        report("SQL over a generated row source", loops, seconds(t0));
        // The two results printed together show whether PL/SQL and SQL did the same work.
        std::printf("  (results %s and %s)\n", r.c_str(), q.c_str());

        t0 = Clock::now();
        r = run(*s, "declare x number := 0; begin for i in 1 .. " + c +
                        " loop x := x + twice(i); end loop; dbms_output.put_line(x); end;");
        report("PL/SQL loop calling a stored function", calls, seconds(t0));
        t0 = Clock::now();
        q = run(*s, rowSource(calls, "twice(" + index(calls) + ")"));
        report("SQL calling it over a generated row source", calls, seconds(t0));
        std::printf("  (results %s and %s)\n", r.c_str(), q.c_str());
    } catch (const OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
