/*
 * Wraps each statement a session prepares so that its parse, execute and fetch calls feed the
 * instance counters and, when a trace level is set, the SQL trace. prepare() and WatchedStatement
 * bracket every call with beginCall and endCall. A depth counter lets only the outermost call mark
 * the session active, check for a kill, notice shared pool flushes and pick up the trace level.
 * mark() and since() take the difference in wall time, CPU time and SQLite page-cache counters
 * across a call, and countPages adds that difference to the instance statistics. Once close() is
 * called, every wrapper passes straight to its inner statement.
 */
#include "exec/call_watch.h"

#include "orv/engine/rowsink.h"
#include "runtime/values.h"

#include <time.h>

#include <algorithm>

namespace orv::engine {

namespace {

// Thread CPU time in microseconds: 2 s and 500000 ns give 2000000 + 500 = 2000500.
std::int64_t cpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::int64_t dbStatus(sqlite3* db, int op) {
    int cur = 0, high = 0;
    // Only the current value is used; the high-water mark is ignored, and the reset flag is 0, so
    // the counters are never cleared.
    sqlite3_db_status(db, op, &cur, &high, 0);
    return cur;
}

constexpr std::int64_t kFetchBatch = 100; // rows one FETCH line of the trace stands for

} // namespace

// A statement whose calls the session's watch sees.
class WatchedStatement : public Statement, public BatchFetch {
public:
    WatchedStatement(std::shared_ptr<CallWatch> w, std::unique_ptr<Statement> inner,
                     const std::string& sql, int dep, const CallFigures& parse, bool cached)
        : w_(std::move(w)), in_(std::move(inner)), sql_(sql), dep_(dep), parse_(parse),
          cached_(cached) {
        // One slot per parameter, so bind values can be written to the trace in parameter order.
        binds_.resize(in_->parameterNames().size());
        // The parse is traced now only if tracing is already on; otherwise tracing() assigns the
        // cursor number when it is first needed.
        if (!w_->closed_ && w_->trace()) traceParse();
    }
    // Writes any pending fetch line and the cursor's row-source stats. Exceptions are swallowed
    // because this runs in a destructor.
    ~WatchedStatement() override {
        try {
            finishCursor();
        } catch (...) {
        }
    }

    StatementKind kind() const override { return in_->kind(); }
    const std::vector<std::string>& parameterNames() const override {
        return in_->parameterNames();
    }
    void bind(const std::string& name, const Value& value) override {
        in_->bind(name, value);
        // The name is matched after dropping a leading colon and upper-casing ASCII, so ":id"
        // matches "ID". Every parameter with that name receives the value.
        std::string n = name;
        if (!n.empty() && n[0] == ':') n.erase(0, 1);
        n = upperAscii(n);
        const auto& names = in_->parameterNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (upperAscii(names[i]) == n) binds_[i] = value;
    }
    void bind(int position, const Value& value) override {
        in_->bind(position, value);
        // Positions are 1-based; a position out of range is still passed to the inner statement
        // but not recorded.
        if (position >= 1 && size_t(position) <= binds_.size()) binds_[size_t(position - 1)] = value;
    }
    void execute() override;
    bool fetch() override;
    int fetchInto(RowSink& sink, int max) override;
    const std::vector<Column>& columns() const override { return in_->columns(); }
    const Value& value(int column) const override { return in_->value(column); }
    std::int64_t rowsAffected() const override { return in_->rowsAffected(); }
    std::vector<std::string> takeOutput() override { return in_->takeOutput(); }

private:
    void traceParse() {
        TraceWriter* t = w_->trace();
        // Cursor numbers start at 1 for each watch; 0 in cursor_ means the cursor has not been
        // traced yet.
        cursor_ = ++w_->nextCursor_;
        t->parsing(cursor_, sql_, dep_, w_->uid_, in_->kind());
        t->call(TraceCall::Parse, cursor_, parse_, dep_);
    }
    // A cursor traced from here on: its text first, once.
    TraceWriter* tracing() {
        if (w_->closed_) return nullptr;
        TraceWriter* t = w_->trace();
        // If tracing starts after this statement was prepared, its PARSING text and parse figures
        // are written before its first EXEC or FETCH line.
        if (t && !cursor_) traceParse();
        return t;
    }
    void flushFetches() {
        if (!fetchCalls_) return;
        // Covers the time from fetchMark_, set at the end of execute or at the first fetch of a
        // batch, up to now.
        CallFigures f = w_->since(fetchMark_);
        f.rows = fetchRows_;
        w_->countPages(f);
        total_ += f;
        if (TraceWriter* t = tracing()) {
            if (t->waits()) w_->waitFromClient(cursor_);
            t->call(TraceCall::Fetch, cursor_, f, dep_);
            if (t->waits()) w_->waitToClient(cursor_);
        }
        fetchCalls_ = fetchRows_ = 0;
    }
    void finishCursor() {
        if (w_->closed_) return;
        flushFetches();
        // Stats are written only for a cursor that was traced and executed, and only for SELECT,
        // INSERT, UPDATE and DELETE.
        if (!cursor_ || !executed_ || !w_->trace()) return;
        const StatementKind k = in_->kind();
        if (k != StatementKind::Select && k != StatementKind::Insert &&
            k != StatementKind::Update && k != StatementKind::Delete)
            return;
        std::vector<TraceStat> rows = w_->hooks_.plan ? w_->hooks_.plan(sql_)
                                                      : std::vector<TraceStat>{};
        for (TraceStat& r : rows)
            if (r.parent == 0) r.count = rowsSeen_;
        w_->trace()->stats(cursor_, rows, total_);
    }

    std::shared_ptr<CallWatch> w_;
    std::unique_ptr<Statement> in_;
    std::string sql_;
    int dep_;
    CallFigures parse_, total_;
    bool cached_;
    bool executed_ = false;
    int cursor_ = 0;
    std::vector<Value> binds_;
    CallWatch::Mark fetchMark_;
    std::int64_t fetchCalls_ = 0, fetchRows_ = 0, rowsSeen_ = 0;
};

void WatchedStatement::execute() {
    if (w_->closed_) return in_->execute();
    // Fetches left over from a previous execution are flushed first, so they are not folded into
    // this call.
    flushFetches();
    w_->beginCall();
    // beginCall has already raised depth_, so a value of 1 means the outermost call of a
    // non-recursive cursor; only such calls get client wait lines.
    const bool top = dep_ == 0 && w_->depth_ == 1;
    TraceWriter* t = tracing();
    if (t && top && t->waits()) w_->waitFromClient(cursor_);
    if (t && t->binds() && !binds_.empty()) t->bindValues(cursor_, binds_);
    const CallWatch::Mark m = w_->mark();
    try {
        in_->execute();
    } catch (...) {
        // endCall keeps the depth balanced. If the session was killed, the hook's error replaces
        // the original one.
        w_->endCall();
        if (w_->slot_->flags.load() & kKilled) w_->hooks_.checkKilled();
        throw;
    }
    CallFigures f = w_->since(m);
    const StatementKind k = in_->kind();
    // For a query, rows are counted as they are fetched; for other statements the affected row
    // count is used.
    if (k != StatementKind::Select) f.rows = in_->rowsAffected();
    // A miss is recorded only on the first execution of a statement that was not reused from the
    // cache.
    f.miss = !executed_ && !cached_;
    InstanceArea& a = *w_->area_;
    a.add(Stat::ExecuteCount, 1);
    a.add(Stat::SqlAreaPins, 1);
    if (executed_ || cached_) a.add(Stat::SqlAreaPinHits, 1);
    if (k == StatementKind::Commit) a.add(Stat::UserCommits, 1);
    if (k == StatementKind::Rollback) a.add(Stat::UserRollbacks, 1);
    w_->countPages(f);
    executed_ = true;
    total_ += f;
    // A query starts its row count at 0 for the fetches to come; DML keeps its affected row count
    // for the plan stats.
    rowsSeen_ = k == StatementKind::Select ? 0 : f.rows;
    fetchMark_ = w_->mark();
    w_->endCall();
    if ((t = tracing())) {
        t->call(TraceCall::Exec, cursor_, f, dep_);
        if (top && t->waits()) w_->waitToClient(cursor_);
        if (k == StatementKind::Commit || k == StatementKind::Rollback)
            t->transactionEnd(k == StatementKind::Rollback);
    }
}

bool WatchedStatement::fetch() {
    if (w_->closed_) return in_->fetch();
    // A kill or an idle timeout is noticed before each fetch, not only at execute.
    if ((w_->slot_->flags.load() & kKilled) || w_->idleTooLong()) w_->hooks_.checkKilled();
    if (!fetchCalls_) fetchMark_ = w_->mark();
    bool row = false;
    try {
        row = in_->fetch();
    } catch (...) {
        if (w_->slot_->flags.load() & kKilled) w_->hooks_.checkKilled();
        throw;
    }
    ++fetchCalls_;
    // a fetch is a call: a client reading a long result is not idle
    if (w_->depth_ == 0) w_->slot_->lastCallMs = epochMillis();
    if (row) {
        ++fetchRows_;
        ++rowsSeen_;
        w_->area_->add(Stat::RowsFetched, 1);
    }
    // Rows are traced in batches: 250 rows give fetch lines of 100, 100 and 50, the last one
    // written when fetch returns no row.
    if (!row || fetchRows_ >= kFetchBatch) flushFetches();
    return row;
}

// One call for many rows: counted as the rows came, traced as one fetch of that many.
int WatchedStatement::fetchInto(RowSink& sink, int max) {
    if (w_->closed_) return engine::fetchInto(*in_, sink, max);
    if (w_->slot_->flags.load() & kKilled) w_->hooks_.checkKilled();
    if (!fetchCalls_) fetchMark_ = w_->mark();
    int rows = 0;
    try {
        rows = engine::fetchInto(*in_, sink, max);
    } catch (...) {
        if (w_->slot_->flags.load() & kKilled) w_->hooks_.checkKilled();
        throw;
    }
    ++fetchCalls_;
    fetchRows_ += rows;
    rowsSeen_ += rows;
    if (rows) w_->area_->add(Stat::RowsFetched, rows);
    // A batch shorter than max also marks the end of the rows. When max is 0 or less, only an
    // empty batch or the 100-row limit flushes.
    if (rows == 0 || (max > 0 && rows < max) || fetchRows_ >= kFetchBatch) flushFetches();
    return rows;
}

// ------------------------------------------------------------------ the watch

CallWatch::CallWatch(sqlite3* db, std::shared_ptr<InstanceArea> area, Slot* slot,
                     TraceWriter::Identity who, int uid, Hooks hooks)
    : db_(db), area_(std::move(area)), slot_(slot), who_(std::move(who)), uid_(uid),
      hooks_(std::move(hooks)) {
    // Flushes made before this watch existed do not empty its caches.
    flushSeen_ = area_->flushGeneration();
    // Gives the first client wait a starting point.
    lastCallEnd_ = traceClock();
}

CallWatch::~CallWatch() = default;

void CallWatch::close() {
    // Statements that are still open check closed_ and stop reporting; the trace writer is dropped
    // here.
    closed_ = true;
    trace_.reset();
}

CallWatch::Mark CallWatch::mark() const {
    Mark m;
    m.wall = traceClock();
    // CPU time is read only while tracing; since() skips CPU when m.cpu is 0, for example when
    // tracing started after the mark.
    if (trace_) m.cpu = cpuMicros();
    m.hit = dbStatus(db_, SQLITE_DBSTATUS_CACHE_HIT);
    m.miss = dbStatus(db_, SQLITE_DBSTATUS_CACHE_MISS);
    m.write = dbStatus(db_, SQLITE_DBSTATUS_CACHE_WRITE);
    return m;
}

CallFigures CallWatch::since(const Mark& m) const {
    CallFigures f;
    f.elapsed = traceClock() - m.wall;
    if (trace_ && m.cpu) f.cpu = cpuMicros() - m.cpu;
    const std::int64_t hit = dbStatus(db_, SQLITE_DBSTATUS_CACHE_HIT) - m.hit;
    f.disk = dbStatus(db_, SQLITE_DBSTATUS_CACHE_MISS) - m.miss;
    // Logical reads are cache hits plus misses, and misses are physical reads: 40 hits and 5
    // misses give query 45 and disk 5.
    f.query = hit + f.disk;
    f.current = dbStatus(db_, SQLITE_DBSTATUS_CACHE_WRITE) - m.write;
    return f;
}

void CallWatch::countPages(const CallFigures& f) {
    area_->add(Stat::ConsistentGets, f.query);
    area_->add(Stat::PhysicalReads, f.disk);
    area_->add(Stat::DbBlockGets, f.current);
    // Cache writes are counted both as block gets and as physical writes.
    area_->add(Stat::PhysicalWrites, f.current);
    area_->add(Stat::CpuMicros, f.cpu);
}

void CallWatch::beginCall() {
    if (depth_ == 0) hooks_.checkKilled();
    // Only the outermost call marks the session active, counts a user call, checks for flushes and
    // syncs the trace level; nested calls count as recursive.
    if (depth_++ == 0) {
        slot_->flags.fetch_or(kActive);
        slot_->lastCallMs = epochMillis();
        area_->add(Stat::UserCalls, 1);
        const std::uint64_t gen = area_->flushGeneration();
        if (gen != flushSeen_) {
            // another session (or this one) flushed the shared pool
            flushSeen_ = gen;
            if (hooks_.flushCaches) hooks_.flushCaches();
            // Hashes parsed before the flush are kept apart, so a later hard parse of the same
            // text counts as a reload.
            flushedTexts_.insert(texts_.begin(), texts_.end());
            texts_.clear();
        }
        // Trace level changes made by this session or another one take effect only at the start of
        // a top-level call.
        syncTrace();
    } else {
        area_->add(Stat::RecursiveCalls, 1);
    }
}

void CallWatch::endCall() {
    if (--depth_ > 0) return;
    slot_->flags.fetch_and(~std::uint32_t(kActive));
    const std::int64_t now = epochMillis();
    slot_->lastCallMs = now;
    lastCallEnd_ = traceClock();
    // measuring walks every prepared statement and the whole schema: a tenth of a second old is
    // fresh enough for the memory views, and a session sending statements one after another
    // does not pay it per statement
    if (now - memoryAt_ >= 100 || now < memoryAt_) {
        memoryAt_ = now;
        slot_->sqlAreaBytes = dbStatus(db_, SQLITE_DBSTATUS_STMT_USED);
        slot_->dictionaryBytes = dbStatus(db_, SQLITE_DBSTATUS_SCHEMA_USED);
        slot_->bufferBytes = dbStatus(db_, SQLITE_DBSTATUS_CACHE_USED);
    }
    slot_->textCount = std::int32_t(texts_.size());
}

void CallWatch::syncTrace() {
    const int level = slot_->traceLevel.load();
    // Level 0 drops the writer, which ends the trace file.
    if (level == 0) {
        trace_.reset();
        return;
    }
    if (!trace_) {
        TraceWriter::Identity who = who_;
        who.folder = hooks_.dumpFolder ? hooks_.dumpFolder() : who_.folder;
        try {
            trace_ = std::make_unique<TraceWriter>(who);
        } catch (const OraError&) {
            slot_->traceLevel = 0; // the folder cannot be written: no trace, as the server
            return;
        }
    }
    trace_->setLevel(level);
}

void CallWatch::waitFromClient(int cursor) {
    // The time spent waiting for the client is measured from the end of the last top-level call,
    // and floored at 0.
    trace_->wait(cursor, "SQL*Net message from client", std::max<std::int64_t>(0, traceClock() - lastCallEnd_));
}

void CallWatch::waitToClient(int cursor) {
    trace_->wait(cursor, "SQL*Net message to client", 1);
}

std::unique_ptr<Statement> CallWatch::prepare(
    const std::function<std::unique_ptr<Statement>()>& make, const std::string& sql) {
    if (closed_) return make();
    beginCall();
    // A prepare at the top level gets depth 0; a prepare inside another call gets 1 or more.
    const int dep = depth_ - 1;
    const std::size_t keptBefore = hooks_.keptCount ? hooks_.keptCount() : 0;
    const Mark m = mark();
    std::unique_ptr<Statement> st;
    try {
        st = make();
    } catch (...) {
        endCall();
        // A failed parse is still counted in ParseTotal.
        area_->add(Stat::ParseTotal, 1);
        throw;
    }
    CallFigures parse = since(m);
    // The statement counts as cached when make took one of the kept statements, for example when
    // the kept count goes from 5 to 4.
    const bool cached = hooks_.keptCount && hooks_.keptCount() < keptBefore;
    const std::uint32_t h = textHash(sql);
    const bool seen = texts_.count(h) != 0;
    parse.miss = !cached;
    area_->add(Stat::ParseTotal, 1);
    area_->add(Stat::SqlAreaGets, 1);
    area_->add(Stat::RowCacheGets, 1);
    if (cached) {
        area_->add(Stat::SqlAreaGetHits, 1);
    } else {
        area_->add(Stat::ParseHard, 1);
        if (flushedTexts_.erase(h)) area_->add(Stat::SqlAreaReloads, 1);
    }
    if (!seen) {
        area_->add(Stat::RowCacheMisses, 1);
        // At most 4096 text hashes are remembered; after that, new texts count as row cache misses
        // every time they are parsed.
        if (texts_.size() < 4096) texts_.insert(h);
    }
    countPages(parse);
    endCall();
    // shared_from_this requires the watch itself to be owned by a shared_ptr.
    return std::make_unique<WatchedStatement>(shared_from_this(), std::move(st), sql, dep, parse,
                                              cached);
}

} // namespace orv::engine
