// The SQL functions behind V$SYSSTAT, V$LIBRARYCACHE, V$ROWCACHE and V$SGASTAT: JSON arrays of
// the instance's counters and of the memory its live sessions report (exec/instance_area.h).
#include "exec/instance_stats.h"

#include "exec/instance_area.h"
#include "orv/engine/engine.h"

#include <algorithm>
#include <set>
#include <string>

namespace orv::engine {

namespace {

// Finds the instance area of the connection's main database. A null file name is passed on as an
// empty string, and an OraError from InstanceArea::of gives nullptr, so every function below then
// reports zeros instead of failing the query.
std::shared_ptr<InstanceArea> areaOf(sqlite3_context* c) {
    const char* f = sqlite3_db_filename(sqlite3_context_db_handle(c), "main");
    try {
        return InstanceArea::of(f ? f : "");
    } catch (const OraError&) {
        return nullptr;
    }
}

void result(sqlite3_context* c, const std::string& out) {
    // SQLITE_TRANSIENT makes SQLite copy the text, which it needs because out is destroyed when
    // the calling function returns.
    sqlite3_result_text(c, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// One V$SYSSTAT row: the statistic number and class it shows, and the counter its value is read
// from.
struct SysStat {
    int number;
    const char* name;
    int statClass;
    Stat stat;
};

// The statistics the engine measures, with the server's numbers and classes.
constexpr SysStat kSysStats[] = {
    {0, "logons cumulative", 1, Stat::LogonsCumulative},
    {2, "opened cursors cumulative", 1, Stat::ParseTotal},
    {4, "user commits", 1, Stat::UserCommits},
    {5, "user rollbacks", 1, Stat::UserRollbacks},
    {6, "user calls", 1, Stat::UserCalls},
    {7, "recursive calls", 1, Stat::RecursiveCalls},
    {47, "db block gets", 8, Stat::DbBlockGets},
    {50, "consistent gets", 8, Stat::ConsistentGets},
    {54, "physical reads", 8, Stat::PhysicalReads},
    {62, "physical writes", 8, Stat::PhysicalWrites},
    {181, "execute count", 64, Stat::ExecuteCount},
    {179, "parse count (total)", 64, Stat::ParseTotal},
    {180, "parse count (hard)", 64, Stat::ParseHard},
    {233, "rows fetched via callback", 64, Stat::RowsFetched},
};

// Appends one JSON object, writing a comma first when anything follows the opening bracket (size
// above 1). The fields are inserted as given, so callers pass them already in JSON form.
void row(std::string& out, const std::string& fields) {
    if (out.size() > 1) out += ',';
    out += "{" + fields + "}";
}

std::string num(long long v) {
    return std::to_string(v);
}

// The table's rows come first, then three derived ones: logons current counts the live slots,
// session logical reads adds consistent gets to db block gets, and CPU is shown in hundredths of a
// second. Both opened cursors cumulative and parse count (total) read ParseTotal.
void fSysstat(sqlite3_context* c, int, sqlite3_value**) {
    std::string out = "[";
    auto area = areaOf(c);
    auto value = [&](Stat s) { return area ? area->get(s) : 0; };
    long long live = 0;
    if (area) live = (long long)area->live().size();
    for (const SysStat& s : kSysStats)
        row(out, "\"n\":" + num(s.number) + ",\"name\":\"" + s.name + "\",\"class\":" +
                     num(s.statClass) + ",\"v\":" + num(value(s.stat)));
    row(out, "\"n\":1,\"name\":\"logons current\",\"class\":1,\"v\":" + num(live));
    row(out, "\"n\":9,\"name\":\"session logical reads\",\"class\":1,\"v\":" +
                 num(value(Stat::ConsistentGets) + value(Stat::DbBlockGets)));
    // Microseconds to centiseconds: 2,500,000 CpuMicros gives 250.
    row(out, "\"n\":12,\"name\":\"CPU used by this session\",\"class\":1,\"v\":" +
                 num(value(Stat::CpuMicros) / 10000));
    out += ']';
    result(c, out);
}

// Only the SQL AREA namespace has counters; every figure of the namespaces in kOthers is reported
// as zero.
void fLibrarycache(sqlite3_context* c, int, sqlite3_value**) {
    static const char* const kOthers[] = {"TABLE/PROCEDURE", "BODY",  "TRIGGER", "INDEX",
                                          "CLUSTER",         "OBJECT", "PIPE"};
    auto area = areaOf(c);
    auto value = [&](Stat s) { return area ? area->get(s) : 0; };
    std::string out = "[";
    row(out, "\"ns\":\"SQL AREA\",\"gets\":" + num(value(Stat::SqlAreaGets)) +
                 ",\"gethits\":" + num(value(Stat::SqlAreaGetHits)) +
                 ",\"pins\":" + num(value(Stat::SqlAreaPins)) +
                 ",\"pinhits\":" + num(value(Stat::SqlAreaPinHits)) +
                 ",\"reloads\":" + num(value(Stat::SqlAreaReloads)) +
                 ",\"inval\":" + num(value(Stat::SqlAreaInvalidations)));
    for (const char* ns : kOthers)
        row(out, std::string("\"ns\":\"") + ns +
                     "\",\"gets\":0,\"gethits\":0,\"pins\":0,\"pinhits\":0,\"reloads\":0,"
                     "\"inval\":0");
    out += ']';
    result(c, out);
}

void fRowcache(sqlite3_context* c, int, sqlite3_value**) {
    auto area = areaOf(c);
    auto value = [&](Stat s) { return area ? area->get(s) : 0; };
    std::string out = "[";
    // object look-ups of parsing, and the users of logons and parses
    row(out, "\"n\":8,\"p\":\"dc_objects\",\"gets\":" + num(value(Stat::RowCacheGets)) +
                 ",\"misses\":" + num(value(Stat::RowCacheMisses)));
    // dc_users counts a get per logon and per parse, and a miss per logon: 4 logons and 20 parses
    // give 24 gets and 4 misses.
    row(out, "\"n\":10,\"p\":\"dc_users\",\"gets\":" +
                 num(value(Stat::LogonsCumulative) + value(Stat::ParseTotal)) +
                 ",\"misses\":" + num(value(Stat::LogonsCumulative)));
    // The remaining caches have no counters and show zeros.
    for (const auto& [n, p] : {std::pair{0, "dc_tablespaces"}, std::pair{2, "dc_segments"},
                               std::pair{3, "dc_rollback_segments"}, std::pair{13, "dc_sequences"},
                               std::pair{16, "dc_histogram_defs"}})
        row(out, "\"n\":" + num(n) + ",\"p\":\"" + p + "\",\"gets\":0,\"misses\":0");
    out += ']';
    result(c, out);
}

// Sums the memory each live session reports and counts the distinct process ids. It then splits a
// shared pool of the given size into these uses, with what is left shown as free memory.
void fSgastat(sqlite3_context* c, int n, sqlite3_value** a) {
    long long sharedPool = n > 0 ? sqlite3_value_int64(a[0]) : 0;
    // A NULL argument reads as 0 through sqlite3_value_int64, so it too selects 48 MiB, which is
    // 50,331,648 bytes.
    if (sharedPool <= 0) sharedPool = 48LL << 20; // automatic: the server's usual share
    auto area = areaOf(c);
    long long sqlArea = 0, dictionary = 0, buffers = 0, texts = 0, sessions = 0;
    // A set, so that several sessions of one process count once.
    std::set<std::uint32_t> processes;
    if (area)
        for (const SlotView& v : area->live()) {
            sqlArea += v.sqlAreaBytes;
            dictionary += v.dictionaryBytes;
            buffers += v.bufferBytes;
            texts += v.textCount;
            ++sessions;
            processes.insert(v.pid);
        }
    const long long library = texts * 1024; // one handle per text parsed since the last flush
    // Both charges count five more than were seen: 3 sessions in 2 processes give 8 * 2240 =
    // 17,920 and 7 * 1300 = 9,100 bytes.
    const long long sessionBytes = (sessions + 5) * 2240;
    const long long processBytes = (long long)(processes.size() + 5) * 1300;
    const long long used = sqlArea + dictionary + library + sessionBytes + processBytes;
    std::string out = "[";
    auto add = [&](const char* pool, const char* name, long long bytes) {
        row(out, std::string("\"pool\":") + (pool ? std::string("\"") + pool + "\"" : "null") +
                     ",\"name\":\"" + name + "\",\"bytes\":" + num(bytes));
    };
    add(nullptr, "fixed_sga", 1218316);
    add(nullptr, "buffer_cache", buffers);
    add(nullptr, "log_buffer", 262144);
    add("shared pool", "sql area", sqlArea);
    add("shared pool", "library cache", library);
    add("shared pool", "dictionary cache", dictionary);
    add("shared pool", "sessions", sessionBytes);
    add("shared pool", "processes", processBytes);
    // Clamped at zero when the reported use is larger than the pool.
    add("shared pool", "free memory", std::max(sharedPool - used, 0LL));
    out += ']';
    result(c, out);
}

} // namespace

// Each function is registered with a fixed argument count, zero for the first three and one for
// ora_sgastat, so SQLite always calls fSgastat with n equal to 1.
void registerInstanceFunctions(sqlite3* db) {
    // not deterministic: the figures change between two executions of a kept statement
    sqlite3_create_function_v2(db, "ora_sysstat", 0, SQLITE_UTF8, nullptr, fSysstat, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_librarycache", 0, SQLITE_UTF8, nullptr, fLibrarycache,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_rowcache", 0, SQLITE_UTF8, nullptr, fRowcache, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_sgastat", 1, SQLITE_UTF8, nullptr, fSgastat, nullptr,
                               nullptr, nullptr);
}

} // namespace orv::engine
