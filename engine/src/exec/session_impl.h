// The session and statement classes behind the public interface, shared by the statement
// cursor, the DDL executors and the session itself.
#pragma once

#include "orv/engine/engine.h"
#include "orv/engine/rowsink.h"

#include "bind/compiler.h"
#include "catalog/catalog.h"
#include "catalog/segments.h"
#include "ddl/ddl.h"
#include "exec/space_check.h"
#include "exec/sqlite_handle.h"
#include "exec/temp_space.h"
#include "demo/demo.h"
#include "dictionary/dictionary.h"
#include "exec/explain.h"
#include "exec/call_watch.h"
#include "exec/change_hook.h"
#include "exec/compiled_cache.h"
#include "exec/session_registry.h"
#include "exec/temptables.h"
#include "exec/ddl_locks.h"
#include "exec/txn.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "plsql/arguments.h"
#include "plsql/plsql.h"
#include "redo/journal.h"
#include "runtime/values.h"
#include "redo/logminer.h"
#include "runtime/context.h"
#include "runtime/values.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace orv::engine {

class StatementImpl;

// The shared SQLite connection of one session; statements keep it alive.
struct Core {
    sqlite3* db = nullptr;
    // the connection's temporary files, bounded; outlives db (members go after ~Core's body)
    std::unique_ptr<TempSpace> tempSpace;
    bool tempSpaceExhausted() const { return tempSpace && tempSpace->exhausted(); }
    std::set<StatementImpl*> statements; // open cursors, ended before DDL changes tables
    // one call at a time; the reaper thread hands over the write transaction between calls
    std::recursive_mutex calls;
    std::unique_ptr<Txn> txn; // made right after the connection; gone before it closes
    SessionContext ctx;
    std::atomic<bool> interrupted{false};
    std::atomic<bool> runningDml{false}; // cancelled through ora_alive(), not sqlite3_interrupt
    CodeRuntime* code = nullptr;         // the session's stored code, for ora_plsql()
    std::exception_ptr pendingError;     // what a stored function called from SQL raised
    int callDepth = 0;                   // executions under way, nested ones included
    int dmlDepth = 0;                    // DML statements under way (triggers nest them)
    std::atomic<bool> fetching{false};   // a fetch call, which a break ends too
    // Prepared SQLite statements kept after their Statement ended, by generated SQL text:
    // preparing the large SQL of a dictionary query costs far more than running it, and the
    // program reads the same dictionary queries again and again. SQLite prepares a kept statement
    // again by itself when the schema changed.
    std::unique_ptr<redo::Journal> journal;   // committed changes for the online logs
    ChangeHook changeHook;                    // feeds txn's before-images and the journal
    std::unique_ptr<redo::LogMiner> logminer; // this connection's LogMiner session
    CompiledCache compiled; // queries compiled before, by their text
    std::list<std::pair<std::string, StmtHandle>> idle; // oldest first
    static constexpr size_t kIdleMax = 64;
    StmtHandle takeIdle(const std::string& sql) {
        for (auto it = idle.begin(); it != idle.end(); ++it)
            if (it->first == sql) {
                StmtHandle st = std::move(it->second);
                idle.erase(it);
                return st;
            }
        return {};
    }
    void keepIdle(const std::string& sql, StmtHandle st) {
        sqlite3_reset(st.get());
        sqlite3_clear_bindings(st.get());
        if (idle.size() >= kIdleMax) idle.pop_front(); // the oldest goes
        idle.emplace_back(sql, std::move(st));
    }
    SpaceGate spaceGate; // see spaceMayRunShort
    // the session's slot flags in the instance area: a kill there stops the running call
    const std::atomic<std::uint32_t>* killFlags = nullptr;
    ~Core() {
        idle.clear(); // finalized before the connection closes
        logminer.reset();
        journal.reset();
        spaceGate.reset();
        txn.reset();
        if (db) sqlite3_close_v2(db);
    }
};


// One execution. A break belongs to the call the client made: only the outermost execution
// clears an earlier one, so statements nested in it (the statements of a block, say) cannot
// lose a break that arrives while they run.
// Statements that run statements (a block's EXECUTE IMMEDIATE of a block ...) stop at the
// server's limit of recursive SQL levels.
class CallScope {
public:
    static constexpr int kMaxRecursion = 50;
    explicit CallScope(Core& core) : core_(core) {
        if (core_.callDepth > kMaxRecursion)
            throw OraError(36, "maximum number of recursive SQL levels (" +
                                   std::to_string(kMaxRecursion) + ") exceeded");
        if (core_.callDepth++ == 0) core_.interrupted = false;
    }
    ~CallScope() { --core_.callDepth; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    Core& core_;
};


class SessionImpl;

class StatementImpl : public Statement, public BatchFetch {
public:
    StatementImpl(SessionImpl* s, std::shared_ptr<Core> core, const std::string& sql);
    ~StatementImpl() override {
        std::lock_guard<std::recursive_mutex> call(core_->calls);
        core_->statements.erase(this);
        if (usingAlt_) swapAlt();
        if (st_ && kind_ == StatementKind::Select && !compiledSql_.empty())
            core_->keepIdle(compiledSql_, std::move(st_));
    }
    // DDL on the session ends its open cursors (SQLite cannot change a schema under a running
    // read); the next fetch says so instead of passing for the end of the rows.
    void endCursor() {
        if (st_) sqlite3_reset(st_.get());
        if (!done_ || pending_) cutByDdl_ = true;
        pending_ = false;
        done_ = true;
    }

    StatementKind kind() const override { return kind_; }
    const std::vector<std::string>& parameterNames() const override { return binds_; }
    void bind(const std::string& name, const Value& value) override;
    void bind(int position, const Value& value) override;
    void execute() override;
    void executeOnce();
    bool fetch() override;
    int fetchInto(RowSink& sink, int max) override;
    const std::vector<Column>& columns() const override { return columns_; }
    const Value& value(int column) const override;
    std::int64_t rowsAffected() const override { return rowsAffected_; }
    std::vector<std::string> takeOutput() override { return std::move(output_); }

private:
    SessionImpl* session_;
    std::shared_ptr<Core> core_;
    std::string sql_;
    std::shared_ptr<ast::Statement> ast_; // shared with the compiled cache's entry
    StatementKind kind_ = StatementKind::Other;
    std::vector<std::string> binds_;
    std::vector<Value> values_;
    std::vector<bool> bound_;
    std::string compiledSql_;
    CompiledKind compiledKind_ = CompiledKind::Query;
    CompiledKind firstStep_ = CompiledKind::Query; // what st_ does
    int targetObjId_ = -1;                         // DML: the table written
    std::string targetStorage_;                    // its SQLite name, quoted
    std::string rowsSql_; // DML: the rows it writes, for triggers (Compiled::rowsSql)
    std::vector<std::string> rowColumns_;
    bool insteadOf_ = false; // a view's INSTEAD OF trigger does the work (Compiled::insteadOf)
    std::vector<std::string> oldColumns_;
    std::vector<Column> columns_;
    std::vector<VType> vtypes_;
    StmtHandle st_;
    // further statements of a MERGE, run after st_ as part of it
    std::vector<Compiled::Step> thenSteps_;
    std::vector<StmtHandle> then_;
    RowsProbe firstRows_;               // MERGE: the rows st_ writes (Compiled::firstRows)
    std::vector<IntoTarget> intos_;     // INSERT ALL | FIRST: st_ reads the source rows
    std::vector<Value> row_;
    bool pending_ = false; // a row read by execute() waits for the first fetch()
    bool usesSequences_ = false;
    std::vector<std::vector<Value>> buffered_; // rows of a query that took sequence numbers
    size_t bufferPos_ = 0;
    bool fromBuffer_ = false;
    bool done_ = true;
    bool cutByDdl_ = false;
    bool explain_ = false;
    std::int64_t rowsAffected_ = 0;
    std::vector<std::string> output_; // DBMS_OUTPUT lines of a block
    // the user tables read; while another transaction has marks on some, the statement runs
    // in a second form that reads their committed rows (alt*)
    std::set<int> readTables_;
    std::set<int> altFor_;
    bool usingAlt_ = false;
    StmtHandle altSt_;
    std::vector<StmtHandle> altThen_;
    std::vector<Compiled::Step> altSteps_;
    StmtHandle marksSt_; // which of readTables_ others have marks on
    // tables whose numbers the statement sorts in their plain form (none held a long number
    // when it was compiled), and the query asking whether one has since
    std::set<int> plainNumberTables_;
    bool revalidated_ = false; // compiling made views VALID again
    StmtHandle longNumbersSt_;
    // FOR UPDATE: the statement marking the rows, its binds, the table
    StmtHandle lockSt_;
    std::vector<std::string> lockBinds_;
    int lockTarget_ = -1;
    std::string lockStorage_;
    void prepareRowLocks();
    void lockRows();
    static void bindValue(sqlite3_stmt* st, int idx, const Value& value);

    Compiled compileAs(Compiler& comp);
    Compiled compile();
    void recompileForLongNumbers();
    void adopt(const Compiled& c); // what the cursor keeps of a compiled query or DML
    void adoptKept(const CompiledQuery& q);
    void keepCompiled(const CompileContext& cx, Compiled c);
    std::set<int> othersMarks();
    void chooseForm(const std::set<int>& foreign);
    void swapAlt();
    void runDml();
    void runOnce(Txn& t);
    void prepareSqlite();
    void bindAll();
    void bindTo(sqlite3_stmt* st);
    // whether a query run with the statement's binds finds a row (telling a failure apart)
    bool findsRow(const std::string& sql);
    // the first value a query gives (a failure's probe): whatever it writes is undone
    std::optional<long long> probeValue(const std::string& sql,
                                        const std::function<void(sqlite3_stmt*)>& bind);
    bool step();
    bool stepOf(sqlite3_stmt* st, CompiledKind kind, const RowsProbe* rows = nullptr);
    void readRow();
    bool fetchRow();              // fetch() under the caller's lock
    void sendRow(RowSink& sink); // the current row of st_
    // rows: those the failing step writes when not the statement's own (rowsSql_)
    [[noreturn]] void fail(int rc, CompiledKind step, const RowsProbe* rows = nullptr);
    friend class SessionImpl;
};

class SessionImpl : public Session {
public:
    SessionImpl(std::shared_ptr<Core> core, const std::string& version)
        : core_(std::move(core)), version_(version) {}
    ~SessionImpl() override {
        // idle past IDLE_TIME: ended already, as if the next call had come
        const bool ended = killed() || (watch_ && watch_->idleTooLong());
        if (!ended) beforeLogoff(); // an ended session runs nothing more
        if (watch_) watch_->close();
        core_->code = nullptr;
        core_->killFlags = nullptr; // the slot goes with the session
        core_->ctx.appInfoChanged = nullptr;
        try {
            std::lock_guard<std::recursive_mutex> call(core_->calls);
            // a killed session's work is undone, as the server does
            if (ended) {
                core_->txn->rollback();
                journalDiscard();
            } else {
                commit();
            }
        } catch (...) {
        }
    }

    std::string serverVersion() const override { return version_; }
    std::string userName() const override { return state_.user; }
    std::string currentSchema() const override { return state_.schema; }
    ConnectMode mode() const override { return mode_; }
    bool autoCommit() const override { return autoCommit_; }
    void setAutoCommit(bool on) override { autoCommit_ = on; }
    void commit() override {
        std::lock_guard<std::recursive_mutex> call(core_->calls);
        core_->txn->commit([this] {
            if (temp_) temp_->endTransaction();
            journalCommit();
        });
        core_->ctx.seqAdvance.clear();
    }
    // The transaction's changes into the online log, inside it, just before its COMMIT.
    void journalCommit() {
        if (core_->journal) core_->journal->commit({state_.user, core_->ctx.sessionId});
    }
    void journalDiscard() {
        if (core_->journal) core_->journal->discard();
    }
    void rollback() override {
        std::lock_guard<std::recursive_mutex> call(core_->calls);
        core_->txn->rollback();
        journalDiscard();
        try {
            keepSequenceNumbers();
        } catch (const OraError&) {
            // another session holds the write lock: the numbers are reissued at worst
            core_->ctx.seqAdvance.clear();
        }
    }
    // Sequence numbers are never given out twice, whatever happens to the transaction.
    void keepSequenceNumbers() {
        auto& adv = core_->ctx.seqAdvance;
        if (adv.empty()) return;
        Txn& t = *core_->txn;
        const bool own = !t.holding();
        t.acquire();
        CatalogWriter write(core_->db);
        for (const auto& [id, v] : adv)
            write.keepSequenceNumber(id, v.first, v.second);
        if (!t.active()) adv.clear();
        if (own) t.release();
    }
    void interrupt() override {
        // SQLite undoes the whole transaction when it interrupts a write: DML stops at its next
        // row through ora_alive() instead, which undoes only the statement; other statements
        // stop through the progress handler (sqlite3_interrupt would stay armed for statements
        // that start later while one is open, such as the writes of the rollback after it)
        core_->interrupted = true;
    }
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        std::lock_guard<std::recursive_mutex> call(core_->calls);
        checkKilled();
        try {
            refreshPrivileges(false);
            if (watch_)
                return watch_->prepare(
                    [&] { return std::make_unique<StatementImpl>(this, core_, sql); }, sql);
            return std::make_unique<StatementImpl>(this, core_, sql);
        } catch (const OraError& e) {
            afterServerError(e);
            throw;
        }
    }
    // A killed session's first call after the kill (or the call it interrupted) ends with
    // ORA-00028 and undoes its transaction; later calls give ORA-01012. A session idle past
    // its profile's IDLE_TIME ends the same way at its next call, with ORA-02396.
    void checkKilled() {
        if (killNoticed_) throw OraError(1012, "not logged on");
        if (!killed() && !(watch_ && watch_->idleTooLong())) return;
        killNoticed_ = true;
        Slot* slot = registration_->slot();
        const bool sniped = !(slot->flags.load() & kKilled);
        if (sniped) slot->flags.fetch_or(kKilled | kSniped);
        core_->killFlags = nullptr; // the undo below must run to its end
        core_->txn->rollback();
        journalDiscard();
        if (sniped) throw OraError(2396, "exceeded maximum idle time, please connect again");
        throw OraError(28, "your session has been killed");
    }
    // Watching calls, tracing, the kill noticed inside a call (exec/session_watch.cpp).
    void startWatch();
    void setTraceEvent(const std::string& name, const std::string& value, int offset);
    void flushSharedPool();
    // DBMS_SYSTEM, DBMS_SUPPORT and DBMS_MONITOR calls that switch tracing (BlockHost::supplied).
    int suppliedCall(const std::string& name, const std::vector<Value>* args,
                     const std::vector<std::string>* names);

    void logon(const std::string& user, const std::string& password, ConnectMode mode,
               const std::string& newPassword);
    std::string logonWarning() const override { return logonWarning_; }
    void beginWrite() { core_->txn->acquire(); }
    // What a query compiled now depends on besides its text (see CompiledCache).
    CompileContext compileContext() const {
        return {codeGeneration_, state_.userId, state_.schemaId, definerId_, state_.sysdba};
    }
    bool inTransaction() const { return core_->txn->active() || core_->txn->holding(); }
    // INVALID views a statement used without errors become VALID (when the lock is free now)
    void revalidateOnUse(const std::vector<int>& views);
    // the tables the last statement wrote long numbers to are marked in the catalog, under the
    // statement's write transaction (before anyone can read those values)
    void recordLongNumbers();
    void afterDml() {
        // statements run inside another (a trigger's, a function's called from SQL) wait for it
        if (autoCommit_ && core_->callDepth <= 1) commit();
    }
    void syncTxnState() {
        // SQLite may end a transaction on its own (interrupt, I/O error)
        core_->txn->lostHeld();
        if (!core_->txn->active()) journalDiscard();
    }
    void runDdl(const ast::Statement& st, const std::string& sql);
    // DBMS_MVIEW.REFRESH: the refresh runs (and commits) as a DDL statement does
    void refreshMView(const std::string& owner, const std::string& name, bool fast);
    void runPlsql(const std::string& text, const std::map<std::string, Value>& binds,
                  std::vector<std::string>& output);
    void runTransactionControl(const ast::Statement& st);
    void lockTables(const ast::LockTable& st);
    // stored code (session_code.cpp)
    void startCode();
    bool revalidateCode(int id);
    std::function<void()> enterDefiner(const std::string& owner);
    CodeRuntime* code() { return code_.get(); }
    // DML on a table whose triggers fire, row by row (dml_triggers.cpp)
    bool triggersFire(int tableId);
    // `inserted` is told each rowid the statement inserts
    // `childActions`: foreign keys' delete actions run here, row by row (their tables have
    // triggers)
    std::int64_t runTriggeredDml(StatementImpl& st,
                                 const std::function<void(long long rowid)>& inserted,
                                 bool childActions = false);
    std::int64_t runInsteadOf(StatementImpl& st);
    // INSERT ALL | FIRST (multi_insert_run.cpp): the source read once, each row into the tables
    // its INTO clauses take it for, their triggers fired; `inserted` is told each row written
    std::int64_t runMultiInsert(StatementImpl& st,
                                const std::function<void(int objId, long long rowid)>& inserted);
    // the triggers on a table that fire for the event, and running those of one timing
    std::vector<TableTrigger> triggersFor(int tableId, const char* event,
                                          const std::vector<std::string>& setColumns);
    void runTableTriggers(const std::vector<TableTrigger>& fire, const char* timing, bool row,
                          DmlEvent ev, TriggerRows* r);
    // foreign keys' delete actions (fk_actions.cpp): every CASCADE and SET NULL key a delete
    // from the table reaches, all levels; their tables locked; whether any of them has
    // triggers; and the actions for one parent row about to go, run as DML of their own
    std::vector<ChildKey> deleteActionsFrom(int tableId);
    void lockDeleteActions(const std::vector<ChildKey>& actions);
    bool deleteActionsFire(const std::vector<ChildKey>& actions);
    void applyDeleteActions(int tableId, const std::map<std::string, Value>& oldRow);
    // triggers on DDL and system events (event_triggers.cpp)
    void fireEventTriggers(const char* timing, const std::string& event,
                           std::map<std::string, Value> attrs, bool ddl);
    void fireDdlTriggers(const char* timing, const std::string& sql);
    void afterLogon();
    void beforeLogoff();
    void afterServerError(const OraError& e);
    bool firingEvents_ = false;
    bool loggedOn_ = false; // LOGON triggers ran: LOGOFF ones will
    // tables whose row triggers are running: their statement is changing them (ORA-04091)
    std::vector<std::pair<int, std::string>> mutating_; // id, OWNER.NAME
    void checkMutating(const std::set<int>& read, int written);
    // the last row an INSERT wrote (object id, SQLite rowid), for RETURNING in PL/SQL
    std::pair<int, long long> lastInsert_{-1, 0};
    std::string lastInsertRowid() const {
        if (lastInsert_.first < 0) return {};
        return rowidText((unsigned long long)lastInsert_.first,
                         (unsigned long long)lastInsert_.second);
    }
    void setRole(const ast::SetRole& st);

    SessionState state_;
    std::shared_ptr<Core> core_;

private:
    std::string version_;
    ConnectMode mode_ = ConnectMode::Normal;
    bool autoCommit_ = false;
    long long dataVersion_ = -1;
    std::unique_ptr<Catalog> catalog_;
    std::unique_ptr<TempTables> temp_;
    std::unique_ptr<SessionRegistration> registration_; // the session's row in V$SESSION
    std::shared_ptr<CallWatch> watch_;
    std::unique_ptr<CodeRuntime> code_;
    int definerId_ = -1; // the owner of the stored code running
    // The definer's rights of owners whose code ran, until the privileges change.
    std::map<int, std::pair<std::set<std::string>, std::set<int>>> definerRights_;
    bool privilegesStale_ = false; // a change met inside stored code, applied once out of it
    long long codeGeneration_ = 0; // bumped by DDL here and by other sessions' commits
    bool killNoticed_ = false;
    // triggersFire's answers, kept while no other connection committed and no DDL ran here
    std::map<int, bool> triggersKnown_;
    long long triggersVersion_ = -1, triggersGeneration_ = -1;
    StmtHandle dataVersionSt_;
    std::optional<double> idleMinutes_; // the profile's IDLE_TIME, read at logon
    std::string logonWarning_;
    std::optional<std::set<int>> enabledRoles_; // set by SET ROLE; else the default roles
    bool killed() const { return registration_ && registration_->isKilled(); }

    void refreshPrivileges(bool force);
    // what a DDL executor may touch, for a statement of this text
    DdlContext ddlContext(const std::string& text);
    void requirePrivilege(const std::string& p, int offset) {
        if (!state_.has(p)) throw OraError(1031, "insufficient privileges", offset);
    }
    friend std::unique_ptr<Session> Session::open(const OpenOptions&, const std::string&,
                                                  const std::string&, ConnectMode);
};

} // namespace orv::engine
