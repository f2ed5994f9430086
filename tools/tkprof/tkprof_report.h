// Reading a SQL trace file (event 10046, the server's layout) and formatting it as a report:
// per statement the Parse, Execute and Fetch calls with count, cpu, elapsed, disk, query,
// current and rows, the library cache misses, the row source plan and the waits; the totals at
// the end.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv::tkprof {

enum CallKind { kParse, kExecute, kFetch, kCallKinds };

struct CallTotals {
    std::int64_t count = 0, cpu = 0, elapsed = 0, disk = 0, query = 0, current = 0, rows = 0,
                 misses = 0; // microseconds for cpu and elapsed
    CallTotals& operator+=(const CallTotals& o);
};

struct RowSource {
    int id = 0, parent = 0;
    std::int64_t count = 0;
    std::string operation;
};

struct WaitTotals {
    std::int64_t times = 0, max = 0, total = 0; // microseconds
};

struct TracedStatement {
    std::string text;
    int uid = 0, dep = 0;
    std::array<CallTotals, kCallKinds> calls{};
    std::vector<RowSource> plan;
    std::map<std::string, WaitTotals> waits;
};

struct Trace {
    std::vector<TracedStatement> statements; // in order of first parse
    int sessions = 0;
    std::int64_t commits = 0, rollbacks = 0, lines = 0;
};

// Reads a trace; `aggregate` folds cursors of the same text, user and depth into one statement.
Trace readTrace(std::istream& in, bool aggregate = true);

struct ReportOptions {
    std::vector<std::string> sort; // prsela, exeela, fchela, prscnt ... (empty: trace order)
    int print = -1;                 // statements shown, -1 all
    bool sys = true;                // statements parsed as SYS (uid 0)
    bool waits = true;
    std::string traceName; // shown in the header and trailer
};

// The sort keys the report knows.
bool isSortKey(const std::string& key);
std::string formatReport(const Trace& trace, const ReportOptions& options);

// Parses "sort=(a,b)", "print=10", "sys=no", "aggregate=no", "waits=no"; the explain=, table=,
// insert= and record= of the server's tool are accepted and ignored (a note is returned in
// `notes`). Empty text on success, else what is wrong.
struct Arguments {
    std::string traceFile, outputFile;
    ReportOptions report;
    bool aggregate = true;
    std::vector<std::string> notes;
};
std::string parseArguments(const std::vector<std::string>& args, Arguments& out);

} // namespace orv::tkprof
