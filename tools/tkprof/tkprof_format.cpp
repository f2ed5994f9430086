/*
 * Turns a parsed Trace into a tkprof-style text report and parses the tool's command line.
 * formatReport drops statements parsed with user id 0 unless sys=yes. It can order the rest by the
 * sum of the chosen sort counters, then writes a header, one block per statement with its call
 * table, plan and waits, and overall totals split into non-recursive and recursive statements.
 * parseArguments checks sort options against the same table that the sorting reads, so any name it
 * accepts has a counter behind it.
 */
#include "tkprof_report.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <numeric>

namespace orv::tkprof {

namespace {

// This separator line is written between report sections and after each statement block.
const char* const kRule = "********************************************************************************";

// The call kind indexes a statement's calls array and the member pointer picks the counter, so
// "exeela" reads calls[kExecute].elapsed.
struct SortKey {
    const char* name;
    CallKind call;
    std::int64_t CallTotals::*field;
};

// Each name is a call prefix (prs, exe, fch) plus a counter suffix. Only execute and fetch have a
// rows key, and only parse and execute have a misses key.
constexpr SortKey kSortKeys[] = {
    {"prscnt", kParse, &CallTotals::count},     {"prscpu", kParse, &CallTotals::cpu},
    {"prsela", kParse, &CallTotals::elapsed},   {"prsdsk", kParse, &CallTotals::disk},
    {"prsqry", kParse, &CallTotals::query},     {"prscu", kParse, &CallTotals::current},
    {"prsmis", kParse, &CallTotals::misses},    {"execnt", kExecute, &CallTotals::count},
    {"execpu", kExecute, &CallTotals::cpu},     {"exeela", kExecute, &CallTotals::elapsed},
    {"exedsk", kExecute, &CallTotals::disk},    {"exeqry", kExecute, &CallTotals::query},
    {"execu", kExecute, &CallTotals::current},  {"exerow", kExecute, &CallTotals::rows},
    {"exemis", kExecute, &CallTotals::misses},  {"fchcnt", kFetch, &CallTotals::count},
    {"fchcpu", kFetch, &CallTotals::cpu},       {"fchela", kFetch, &CallTotals::elapsed},
    {"fchdsk", kFetch, &CallTotals::disk},      {"fchqry", kFetch, &CallTotals::query},
    {"fchcu", kFetch, &CallTotals::current},    {"fchrow", kFetch, &CallTotals::rows},
};

// This is a linear search. An unknown name gives nullptr, which the sort weight skips and
// parseArguments reports as an error.
const SortKey* sortKey(const std::string& name) {
    for (const SortKey& k : kSortKeys)
        if (name == k.name) return &k;
    return nullptr;
}

// Microseconds are shown as seconds with two decimals, so 1234567 prints as "1.23".
std::string seconds(std::int64_t micros) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", double(micros) / 1e6);
    return b;
}

// The column widths match the header in callTable, so changing one means changing the other.
// Misses are not a column here; statementBlock writes them on a separate line.
std::string callLine(const char* name, const CallTotals& c) {
    char b[160];
    std::snprintf(b, sizeof b, "%-7s %6lld  %8s %10s %10lld %10lld %10lld  %10lld", name,
                  (long long)c.count, seconds(c.cpu).c_str(), seconds(c.elapsed).c_str(),
                  (long long)c.disk, (long long)c.query, (long long)c.current, (long long)c.rows);
    return b;
}

// The names array is indexed by k, so it needs one name per CallKind in enum order. The total row
// is summed from the three rows above it.
void callTable(std::string& out, const std::array<CallTotals, kCallKinds>& calls) {
    const char* const dashes =
        "------- ------  -------- ---------- ---------- ---------- ----------  ----------\n";
    out += "call     count       cpu    elapsed       disk      query    current        rows\n";
    out += dashes;
    static const char* const names[] = {"Parse", "Execute", "Fetch"};
    CallTotals total;
    for (int k = 0; k < kCallKinds; ++k) {
        out += callLine(names[k], calls[std::size_t(k)]) + "\n";
        total += calls[std::size_t(k)];
    }
    out += dashes;
    out += callLine("total", total) + "\n";
}

// A statement without waits prints nothing, not even the heading. Events come out in name order
// because std::map is sorted.
void waitTable(std::string& out, const std::map<std::string, WaitTotals>& waits) {
    if (waits.empty()) return;
    out += "\nElapsed times include waiting on following events:\n";
    out += "  Event waited on                             Times   Max. Wait  Total Waited\n";
    out += "  ----------------------------------------   Waited  ----------  ------------\n";
    for (const auto& [name, w] : waits) {
        char b[160];
        std::snprintf(b, sizeof b, "  %-40s %8lld %11s %13s\n", name.c_str(), (long long)w.times,
                      seconds(w.max).c_str(), seconds(w.total).c_str());
        out += b;
    }
}

// The depth is found by following parent ids through the plan. A parent of 0 or an id not found in
// the plan ends the walk, and the cap of 64 stops ids that point at each other from looping. For
// example, with ids 1 (pid 0), 2 (pid 1) and 3 (pid 2), row 3 gets depth 2.
int depthOf(const std::vector<RowSource>& plan, const RowSource& r) {
    int depth = 0;
    int parent = r.parent;
    while (parent > 0 && depth < 64) {
        ++depth;
        auto it = std::find_if(plan.begin(), plan.end(),
                               [&](const RowSource& p) { return p.id == parent; });
        if (it == plan.end()) break;
        parent = it->parent;
    }
    return depth;
}

// The parse misses line is always written, but the execute misses line only when it is nonzero.
// Plan rows are indented one space per depth level below the root.
void statementBlock(std::string& out, const TracedStatement& s, bool waits) {
    out += "\n" + s.text + "\n\n";
    callTable(out, s.calls);
    out += "\nMisses in library cache during parse: " +
           std::to_string(s.calls[kParse].misses) + "\n";
    if (s.calls[kExecute].misses)
        out += "Misses in library cache during execute: " +
               std::to_string(s.calls[kExecute].misses) + "\n";
    // This text is fixed; it is not read from the trace.
    out += "Optimizer mode: ALL_ROWS\n";
    out += "Parsing user id: " + std::to_string(s.uid) +
           (s.dep > 0 ? "     (recursive depth: " + std::to_string(s.dep) + ")" : "") + "\n";
    if (!s.plan.empty()) {
        out += "\nRows     Row Source Operation\n";
        out += "-------  ---------------------------------------------------\n";
        for (const RowSource& r : s.plan) {
            char b[32];
            std::snprintf(b, sizeof b, "%7lld  ", (long long)r.count);
            out += b + std::string(std::size_t(depthOf(s.plan, r)), ' ') + r.operation + "\n";
        }
    }
    if (waits) waitTable(out, s.waits);
    out += std::string(kRule) + "\n";
}

// The call counters of every listed statement are summed, and their waits are merged by event
// name: times and total add up, while max keeps the largest single wait. An empty list still
// prints a table of zeros.
void overall(std::string& out, const char* title, const std::vector<const TracedStatement*>& list,
             bool waits) {
    std::array<CallTotals, kCallKinds> calls{};
    std::map<std::string, WaitTotals> w;
    for (const TracedStatement* s : list) {
        for (int k = 0; k < kCallKinds; ++k)
            calls[std::size_t(k)] += s->calls[std::size_t(k)];
        for (const auto& [name, x] : s->waits) {
            WaitTotals& t = w[name];
            t.times += x.times;
            t.total += x.total;
            t.max = std::max(t.max, x.max);
        }
    }
    out += std::string("\n") + title + "\n\n";
    callTable(out, calls);
    out += "\nMisses in library cache during parse: " + std::to_string(calls[kParse].misses) + "\n";
    if (waits) waitTable(out, w);
}

} // namespace

bool isSortKey(const std::string& key) {
    return sortKey(key) != nullptr;
}

std::string formatReport(const Trace& trace, const ReportOptions& o) {
    std::vector<const TracedStatement*> list;
    for (const TracedStatement& s : trace.statements)
        if (o.sys || s.uid != 0) list.push_back(&s);
    if (!o.sort.empty()) {
        // A statement's weight is the sum of every chosen counter, so sort=(prsela,exeela) orders
        // by parse plus execute elapsed time. Names that are not sort keys add nothing.
        auto weight = [&](const TracedStatement* s) {
            std::int64_t w = 0;
            for (const std::string& k : o.sort)
                if (const SortKey* key = sortKey(k)) w += s->calls[key->call].*(key->field);
            return w;
        };
        // The largest weight comes first. stable_sort keeps trace order among equal weights, and
        // with no sort options the trace order is kept unchanged.
        std::stable_sort(list.begin(), list.end(), [&](auto* a, auto* b) {
            return weight(a) > weight(b);
        });
    }
    std::string out;
    // The header time is the local time when the report was made, not a time taken from the trace.
    const std::time_t now = std::time(nullptr);
    char when[64];
    std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y", std::localtime(&now));
    out += std::string("orvistor-tkprof: trace report of ") + when + "\n\n";
    out += "Trace file: " + o.traceName + "\n";
    std::string sorting;
    for (const std::string& k : o.sort)
        sorting += (sorting.empty() ? "" : "  ") + k;
    out += "Sort options: " + (sorting.empty() ? std::string("default") : sorting) + "\n\n";
    out += std::string(kRule) + "\n";
    out += "count    = number of times OCI procedure was executed\n"
           "cpu      = cpu time in seconds executing\n"
           "elapsed  = elapsed time in seconds executing\n"
           "disk     = number of physical reads of buffers from disk\n"
           "query    = number of buffers gotten for consistent read\n"
           "current  = number of buffers gotten in current mode (usually for update)\n"
           "rows     = number of rows processed by the fetch or execute call\n";
    out += std::string(kRule) + "\n";
    int shown = 0;
    for (const TracedStatement* s : list) {
        // A negative print shows every block. The totals below still cover all kept statements,
        // not only the printed ones.
        if (o.print >= 0 && shown >= o.print) break;
        statementBlock(out, *s, o.waits);
        ++shown;
    }
    // Depth 0 counts as a user statement and any deeper level as recursive, both for the totals
    // and for the counts.
    std::vector<const TracedStatement*> user, recursive;
    for (const TracedStatement* s : list)
        (s->dep == 0 ? user : recursive).push_back(s);
    overall(out, "OVERALL TOTALS FOR ALL NON-RECURSIVE STATEMENTS", user, o.waits);
    overall(out, "OVERALL TOTALS FOR ALL RECURSIVE STATEMENTS", recursive, o.waits);
    // With sys off this equals list.size(), because statements with uid 0 were already dropped.
    const auto nonSys = std::count_if(list.begin(), list.end(),
                                      [](auto* s) { return s->uid != 0; });
    out += "\n" + std::to_string(user.size()) + "  user  SQL statements in session.\n";
    out += std::to_string(recursive.size()) + "  internal SQL statements in session.\n";
    out += std::to_string(list.size()) + "  SQL statements in session.\n";
    out += std::string(kRule) + "\n";
    out += "Trace file: " + o.traceName + "\n";
    out += "Trace file compatibility: 10.01.00\n";
    out += "Sort options: " + (sorting.empty() ? std::string("default") : sorting) + "\n\n";
    out += "       " + std::to_string(trace.sessions) + "  session" +
           (trace.sessions == 1 ? "" : "s") + " in tracefile.\n";
    out += "       " + std::to_string(user.size()) + "  user  SQL statements in trace file.\n";
    out += "       " + std::to_string(recursive.size()) +
           "  internal SQL statements in trace file.\n";
    out += "       " + std::to_string(list.size()) + "  SQL statements in trace file.\n";
    out += "       " + std::to_string(nonSys) + "  statements parsed by users other than SYS.\n";
    // This counts every statement the reader kept, before the sys filter. With aggregate off, the
    // same text parsed twice counts twice.
    out += "       " + std::to_string(trace.statements.size()) +
           "  unique SQL statements in trace file.\n";
    out += "       " + std::to_string(trace.lines) + "  lines in trace file.\n";
    return out;
}

// Any argument without "=" is a file name: the first is the trace and the second is the output.
// Option keys and values are compared in lower case, but error messages echo the value as given.
// The function stops at the first bad argument and returns its message; an empty string means
// success.
std::string parseArguments(const std::vector<std::string>& args, Arguments& out) {
    std::vector<std::string> files;
    for (const std::string& a : args) {
        const auto eq = a.find('=');
        if (eq == std::string::npos) {
            files.push_back(a);
            continue;
        }
        std::string key = a.substr(0, eq), value = a.substr(eq + 1);
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        std::string lower = value;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto yesNo = [&](bool& flag) -> std::string {
            if (lower != "yes" && lower != "no") return key + " must be yes or no: " + value;
            flag = lower == "yes";
            return {};
        };
        if (key == "sort") {
            // Parentheses are removed wherever they appear, so "sort=(exeela,fchela)" and
            // "sort=exeela,fchela" give the same list.
            std::string list = lower;
            list.erase(std::remove(list.begin(), list.end(), '('), list.end());
            list.erase(std::remove(list.begin(), list.end(), ')'), list.end());
            std::size_t from = 0;
            // The <= bound lets an empty last piece after a trailing comma be read, and empty
            // pieces such as in "exeela,,fchela" are skipped. The loop ends once no comma is left.
            while (from <= list.size()) {
                const std::size_t comma = list.find(',', from);
                const std::string k = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
                if (!k.empty()) {
                    if (!isSortKey(k)) return "unknown sort option: " + k;
                    out.report.sort.push_back(k);
                }
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        } else if (key == "print") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // strtol must consume the whole value, so "", "10x" and "-1" are rejected. print=0
            // shows no statement blocks, but the totals are still written.
            if (value.empty() || *end || n < 0) return "print must be a whole number: " + value;
            out.report.print = int(n);
        } else if (key == "sys") {
            if (auto e = yesNo(out.report.sys); !e.empty()) return e;
        } else if (key == "aggregate") {
            if (auto e = yesNo(out.aggregate); !e.empty()) return e;
        } else if (key == "waits") {
            if (auto e = yesNo(out.report.waits); !e.empty()) return e;
        } else if (key == "explain" || key == "table" || key == "insert" || key == "record") {
            // the plan comes from the trace's STAT lines; nothing is written besides the report
            out.notes.push_back(key + "= is not supported and was ignored");
        } else {
            return "unknown parameter: " + key;
        }
    }
    if (files.size() != 2) return "a trace file and an output file are needed";
    out.traceFile = files[0];
    out.outputFile = files[1];
    // the server's tool adds .prf to an output name without an extension
    const auto slash = out.outputFile.rfind('/');
    const std::string base =
        slash == std::string::npos ? out.outputFile : out.outputFile.substr(slash + 1);
    if (base.find('.') == std::string::npos) out.outputFile += ".prf";
    return {};
}

} // namespace orv::tkprof
