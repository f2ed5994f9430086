// The SQL trace of a session (event 10046): the file <instance>_ora_<spid>.trc in the user dump
// folder, written in the server's layout so that the formatter reads it: PARSING IN CURSOR with
// the text, PARSE / EXEC / FETCH lines with cpu, elapsed, reads and rows, BINDS at levels 4 and
// 12, WAIT lines at levels 8 and 12, STAT lines with the row source plan when a cursor closes.
#pragma once

#include "orv/engine/engine.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace orv::engine {

// What one call cost: microseconds, blocks and rows.
struct CallFigures {
    std::int64_t cpu = 0, elapsed = 0, disk = 0, query = 0, current = 0, rows = 0;
    bool miss = false;
    CallFigures& operator+=(const CallFigures& o) {
        cpu += o.cpu;
        elapsed += o.elapsed;
        disk += o.disk;
        query += o.query;
        current += o.current;
        rows += o.rows;
        miss = miss || o.miss;
        return *this;
    }
};

enum class TraceCall { Parse, Exec, Fetch };

struct TraceStat {
    int id = 0, parent = 0, position = 0;
    long long count = 0;
    std::string operation;
};

class TraceWriter {
public:
    struct Identity {
        std::string folder, instance, host, image;
        int sid = 0, serial = 0;
        std::string version;
    };
    // Opens (appending) the session's trace file, made owner-only; the header is written when
    // the file is new. Throws OraError when the folder cannot be written.
    explicit TraceWriter(const Identity& who);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    const std::string& path() const { return path_; }
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    bool binds() const { return level_ == 4 || level_ == 12; }
    bool waits() const { return level_ == 8 || level_ == 12; }

    void parsing(int cursor, const std::string& sql, int dep, int uid, StatementKind kind);
    void call(TraceCall which, int cursor, const CallFigures& f, int dep);
    void bindValues(int cursor, const std::vector<Value>& values);
    void wait(int cursor, const char* event, std::int64_t elapsedMicros);
    void stats(int cursor, const std::vector<TraceStat>& rows, const CallFigures& total);
    void transactionEnd(bool rollback);

private:
    void line(const std::string& text);
    // The file for this writer's lines, marked with its session when another wrote last.
    std::unique_lock<std::mutex> take();
    int sid_ = 0, serial_ = 0;
    std::string path_;
    std::FILE* file_ = nullptr;
    int level_ = 1;
};

// Microseconds on the clock the trace's tim= figures use.
std::int64_t traceClock();
// The hash value a cursor's text is known by (hv=).
std::uint32_t textHash(const std::string& sql);

} // namespace orv::engine
