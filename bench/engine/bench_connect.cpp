// Logon cost: a connection as the program makes it is a trial logon (the connect dialog checks
// the password) followed at once by the real one. Prints the time of creating the demo database,
// of a first logon, of each logon of such a pair (after the password was changed, so the first
// of the pair meets it new), and of logons with a wrong password, which must keep paying the
// whole key derivation. Asserts nothing.
//   bench_connect [rounds]   (default 5)
#include "orv/engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace orv::engine;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timedLogon(const OpenOptions& o, const std::string& user, const std::string& password,
                  ConnectMode mode, bool* ok = nullptr) {
    const auto start = Clock::now();
    try {
        auto s = Session::open(o, user, password, mode);
        if (ok) *ok = true;
    } catch (const OraError&) {
        if (ok) *ok = false;
    }
    return msSince(start);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto dir =
        std::filesystem::temp_directory_path() / ("orv-connect-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int rc = 0;
    try {
        OpenOptions o;
        o.path = (dir / "demo.odb").string();
        o.createIfMissing = true;
        o.withDemo = true;
        auto start = Clock::now();
        auto sys = Session::open(o, "sys", "Bench_pw0", ConnectMode::SysDba);
        std::printf("demo database created and SYS logged on: %9.1f ms\n", msSince(start));
        sys->prepare("create user bench_wrong identified by Bench_pw1")->execute();
        sys->prepare("grant create session to bench_wrong")->execute();
        sys->commit();
        o.createIfMissing = false;
        o.withDemo = false;
        std::printf("first logon (SYSTEM):                   %9.1f ms\n",
                    timedLogon(o, "system", "Bench_pw0", ConnectMode::Normal));

        std::vector<double> trial, real, wrong;
        for (int r = 0; r < rounds; ++r) {
            const std::string password = "Bench_pw_" + std::to_string(r + 10);
            sys->prepare("alter user system identified by " + password)->execute();
            sys->commit();
            bool ok1 = false, ok2 = false;
            trial.push_back(timedLogon(o, "system", password, ConnectMode::Normal, &ok1));
            real.push_back(timedLogon(o, "system", password, ConnectMode::Normal, &ok2));
            if (!ok1 || !ok2) std::printf("  round %d: logon refused\n", r);
            bool refused = false;
            wrong.push_back(timedLogon(o, "bench_wrong", "Not_it" + std::to_string(r),
                                       ConnectMode::Normal, &refused));
            if (refused) std::printf("  round %d: a wrong password was accepted\n", r);
        }
        std::printf("trial logon (password new)      median %9.1f ms\n", median(trial));
        std::printf("real logon right after it       median %9.1f ms\n", median(real));
        std::printf("the pair                        median %9.1f ms\n",
                    median(trial) + median(real));
        std::printf("wrong password                  median %9.1f ms\n", median(wrong));
    } catch (const OraError& e) {
        std::fprintf(stderr, "ORA-%05d: %s\n", e.code(), e.text().c_str());
        rc = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return rc;
}
