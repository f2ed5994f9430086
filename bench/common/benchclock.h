// What a benchmark prints beside its times on a shared machine: the processor time the process
// used (less disturbed by other programs than the wall clock) and the load average.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline std::string loadAverage() {
    double l[3] = {0, 0, 0};
    if (getloadavg(l, 3) < 1) return "?";
    char b[64];
    std::snprintf(b, sizeof b, "%.1f %.1f %.1f", l[0], l[1], l[2]);
    return b;
}
