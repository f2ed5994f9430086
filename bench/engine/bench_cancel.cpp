// How soon a break ends the call under way: Session::interrupt from another thread, and the time
// until execute() returns ORA-01013, for a tight PL/SQL loop, a loop calling a stored function, a
// sleeping block and a long SQL statement. Prints the median and the worst of several breaks
// beside the 200 ms a user may wait; asserts nothing.
//   bench_cancel [breaks per case]   (default 7)
#include "common/scratchdir.h"
#include "orv/engine/engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace orv::engine;
using namespace std::chrono_literals;

namespace {

// Milliseconds from the break to the call's return, or -1 when the call ended another way.
double breakLatency(Session& s, const std::string& sql, std::chrono::milliseconds delay) {
    auto st = s.prepare(sql);
    std::atomic<bool> started{false};
    std::atomic<long long> sentAt{0};
    std::thread breaker([&] {
        while (!started)
            std::this_thread::sleep_for(100us);
        std::this_thread::sleep_for(delay);
        sentAt = Clock::now().time_since_epoch().count();
        s.interrupt();
    });
    int code = 0;
    started = true;
    try {
        st->execute();
        while (st->fetch()) {
        }
    } catch (const OraError& e) {
        code = e.code();
    }
    const auto returned = Clock::now();
    breaker.join();
    if (code != 1013) return -1;
    const Clock::time_point sent{Clock::duration(sentAt.load())};
    return std::chrono::duration<double, std::milli>(returned - sent).count();
}

void measure(Session& s, const char* what, const std::string& sql, int breaks) {
    std::vector<double> ms;
    for (int i = 0; i < breaks; ++i) {
        const double l = breakLatency(s, sql, std::chrono::milliseconds(50 + 37 * i));
        if (l < 0) {
            std::printf("%-40s ended without ORA-01013\n", what);
            return;
        }
        ms.push_back(l);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s median %7.2f ms  worst %7.2f ms  (%s 200 ms)\n", what, ms[ms.size() / 2],
                ms.back(), ms.back() <= 200 ? "within" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    const int breaks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    ScratchDir dir("bench_cancel_");
    try {
        OpenOptions o;
        o.path = dir.file("cancel.db");
        o.createIfMissing = true;
        auto s = Session::open(o, "system", "Bench_pw1", ConnectMode::Normal);
        s->prepare("create or replace function twice(n number) return number is "
                   "begin return n * 2; end;")
            ->execute();
        measure(*s, "PL/SQL loop, arithmetic",
                "declare x number := 0; begin loop x := x + 1; end loop; end;", breaks);
        measure(*s, "PL/SQL loop calling a stored function",
                "declare x number := 0; begin loop x := x + twice(x); end loop; end;", breaks);
        measure(*s, "PL/SQL loop of queries",
                "declare n number; begin loop select count(*) into n from dual connect by "
                "level <= 100; end loop; end;",
                breaks);
        measure(*s, "DBMS_LOCK.SLEEP(60)", "begin dbms_lock.sleep(60); end;", breaks);
        measure(*s, "long SQL statement (a cross join)",
                "select count(*) from (select level a from dual connect by level <= 3000), "
                "(select level b from dual connect by level <= 3000), "
                "(select level c from dual connect by level <= 3000)",
                breaks);
    } catch (const OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
