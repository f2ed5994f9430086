// What a session's calls leave behind besides their results: STATUS ACTIVE in V$SESSION while a
// call runs, the instance's counters (V$SYSSTAT, V$LIBRARYCACHE, V$ROWCACHE, V$SGASTAT), the
// SQL trace when event 10046 is set for the session (by itself or by another session, of any
// process), the shared pool flushes of other sessions, and a kill noticed inside a call.
//
// Every statement the session prepares is wrapped in a WatchedStatement that times its parse,
// execute and fetch calls around the real cursor.
#pragma once

#include "exec/instance_area.h"
#include "exec/trace_writer.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace orv::engine {

class CallWatch : public std::enable_shared_from_this<CallWatch> {
public:
    struct Hooks {
        std::function<void()> checkKilled;       // throws ORA-00028 / ORA-01012
        std::function<void()> flushCaches;       // empties the kept statements
        std::function<std::size_t()> keptCount;  // statements kept for reuse
        std::function<std::vector<TraceStat>(const std::string& sql)> plan;
        std::function<std::string()> dumpFolder; // user_dump_dest
    };
    CallWatch(sqlite3* db, std::shared_ptr<InstanceArea> area, Slot* slot,
              TraceWriter::Identity who, int uid, Hooks hooks);
    ~CallWatch();

    std::unique_ptr<Statement> prepare(const std::function<std::unique_ptr<Statement>()>& make,
                                       const std::string& sql);
    // ALTER SESSION SET EVENTS / SQL_TRACE: applies from the next call on.
    void setOwnTraceLevel(int level) { slot_->traceLevel = level; }
    void flushSharedPool() { area_->flush(); }
    // The session ends: statements still open stop reporting.
    void close();
    bool closed() const { return closed_; }
    // The trace file being written, empty when none.
    std::string tracePath() const { return trace_ ? trace_->path() : std::string(); }

private:
    friend class WatchedStatement;
    struct Mark {
        std::int64_t wall = 0, cpu = 0, hit = 0, miss = 0, write = 0;
    };
    Mark mark() const;
    CallFigures since(const Mark& m) const;
    void beginCall();
    void endCall();
    void countPages(const CallFigures& f);
    void syncTrace();
    TraceWriter* trace() { return trace_.get(); }
    void waitFromClient(int cursor);
    void waitToClient(int cursor);

    sqlite3* db_;
    std::shared_ptr<InstanceArea> area_;
    Slot* slot_;
    TraceWriter::Identity who_;
    int uid_;
    Hooks hooks_;
    std::unique_ptr<TraceWriter> trace_;
    int depth_ = 0;
    int nextCursor_ = 0;
    bool closed_ = false;
    std::uint64_t flushSeen_ = 0;
    std::int64_t lastCallEnd_ = 0; // traceClock() when the last top-level call ended
    std::set<std::uint32_t> texts_, flushedTexts_; // hashes of texts parsed, and before a flush
    std::int64_t memoryMeasuredMs_ = -1; // epochMillis() of the last schema and statement sizes
};

} // namespace orv::engine
