/*
 * Carries one database session over a SQLite file, in the server's manner. Session::open opens or
 * creates the file, installs the busy handler and SQL functions, and logs on. SessionImpl keeps
 * the transaction flag, the privileges and the catalog helpers, and runs transaction control,
 * PL/SQL blocks and every DDL by writing catalog rows (orv_obj, orv_con, orv_seg and others)
 * beside the SQLite tables they describe. StatementImpl compiles one SQL text, prepares it, binds
 * values, steps it for execute and fetch, and turns SQLite failures into server errors. Both share
 * a Core, so the connection lives until the last of them ends.
 */
#include "orv/engine/engine.h"

#include "arguments.h"
#include "catalog.h"
#include "compiler.h"
#include "segments.h"
#include "sessions.h"
#include "context.h"
#include "demo.h"
#include "dictionary.h"
#include "explain.h"
#include "lexer.h"
#include "parser.h"
#include "plsql.h"
#include "temptables.h"
#include "values.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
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

namespace orv::engine {

namespace fs = std::filesystem;
class StatementImpl;

namespace {

// Computed once, on the first call in the process, and reused after that: every session opened
// later reports the same startup time, the moment the first one asked for it.
std::string processStartup() {
    static const std::string t = dateToStorage(nowLocal());
    return t;
}

// Returns the machine's host name, or "localhost" when gethostname fails. The buffer starts
// zero-filled and gethostname is given one byte less than its size, so the text stays terminated
// even if the name is cut.
std::string hostName() {
    char b[256] = {};
    if (gethostname(b, sizeof b - 1) != 0) return "localhost";
    return b;
}

// The shared SQLite connection of one session; statements keep it alive.
struct Core {
    // The connection opened by Session::open. ~Core closes it only after finalizing the idle
    // statements, because sqlite3_close_v2 does not release a connection at once while statements
    // are still open on it.
    sqlite3* db = nullptr;
    // Raw, non-owning pointers. A StatementImpl inserts itself at the end of its constructor and
    // erases itself first thing in its destructor, so runDdl only ever calls endCursor on live
    // statements.
    std::set<StatementImpl*> statements; // open cursors, ended before DDL changes tables
    SessionContext ctx;
    // Set by interrupt(), possibly from another thread. Cleared by beginWrite and at the start of
    // every execute. busyHandler and step read it, and ctx.cancel points here so the registered
    // SQL functions see it too.
    std::atomic<bool> interrupted{false};
    // True only while execute steps a DML statement; the Running guard sets and clears it. It
    // tells interrupt() not to call sqlite3_interrupt.
    std::atomic<bool> runningDml{false}; // cancelled through ora_alive(), not sqlite3_interrupt
    // Raised only around the BEGIN IMMEDIATE in revalidateOnUse, so busyHandler gives up on its
    // first call instead of waiting.
    bool noWait = false;                 // busy: give up at once
    // When the current wait for a lock began. busyHandler stamps it on its first call (count 0)
    // and measures the 1500 ms limit from it.
    std::chrono::steady_clock::time_point busySince;
    // Prepared SQLite statements kept after their Statement ended, by generated SQL text:
    // preparing the large SQL of a dictionary query costs far more than running it, and the
    // program reads the same dictionary queries again and again. SQLite prepares a kept statement
    // again by itself when the schema changed.
    std::list<std::pair<std::string, sqlite3_stmt*>> idle; // oldest first
    // At most 64 statements are kept; keepIdle finalizes the front entry before it adds one more.
    static constexpr size_t kIdleMax = 64;
    // Searches the list for the exact SQL text. A match is removed before it is returned, so one
    // sqlite3_stmt is never handed to two live statements at once. Returns nullptr when nothing
    // with that text is kept, and the caller then prepares afresh.
    sqlite3_stmt* takeIdle(const std::string& sql) {
        for (auto it = idle.begin(); it != idle.end(); ++it)
            if (it->first == sql) {
                sqlite3_stmt* st = it->second;
                idle.erase(it);
                return st;
            }
        return nullptr;
    }
    // Reset and cleared bindings mean the next taker finds the statement at its start, with no
    // values left from its last run. Entries are not merged: two ended statements with the same
    // text are both kept, and takeIdle hands out the older one first.
    void keepIdle(const std::string& sql, sqlite3_stmt* st) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (idle.size() >= kIdleMax) { // the oldest goes
            sqlite3_finalize(idle.front().second);
            idle.pop_front();
        }
        idle.emplace_back(sql, st);
    }
    // Idle statements are finalized before the connection is closed. A close with statements still
    // open would only mark the connection for closing later.
    ~Core() {
        for (auto& [sql, st] : idle)
            sqlite3_finalize(st);
        if (db) sqlite3_close_v2(db);
    }
};

// Installed as SQLite's busy handler, with the Core as its argument. Returning 0 makes the locked
// operation fail with SQLITE_BUSY; returning 1 makes SQLite try again. An interrupt or noWait ends
// the wait at once. Otherwise each retry sleeps 10 ms until more than 1500 ms have passed since
// the first call, so a lock held by another session is waited for during roughly 150 tries.
int busyHandler(void* p, int count) {
    auto* core = static_cast<Core*>(p);
    if (core->interrupted || core->noWait) return 0;
    if (count == 0) core->busySince = std::chrono::steady_clock::now();
    if (std::chrono::steady_clock::now() - core->busySince > std::chrono::milliseconds(1500))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 1;
}

// Example: "\"Scott\"" gives Scott, while scott and Scott both give SCOTT. A lone quote character
// (size 1) is upper-cased as it stands.
std::string nameOf(const std::string& logon) {
    // quoted names keep their case; others are upper-cased as the server does
    if (logon.size() >= 2 && logon.front() == '"' && logon.back() == '"')
        return logon.substr(1, logon.size() - 2);
    return upperAscii(logon);
}

bool isSystemPrivilege(const std::string& p);

} // namespace

const std::vector<std::string>& systemPrivileges();

namespace {
// Compares exactly, case included, against each entry of systemPrivileges(); callers pass names
// already in upper case.
bool isSystemPrivilege(const std::string& p) {
    for (const auto& s : systemPrivileges())
        if (s == p) return true;
    return false;
}
} // namespace

class SessionImpl;

// One prepared statement of a session. The constructor parses and compiles the text and prepares
// it in SQLite; bind stores values by name or position. execute binds those values and either runs
// the statement to its end (DML, DDL, transaction control, a PL/SQL block) or reads the first row
// of a query. fetch then hands out the rows one by one through value().
class StatementImpl : public Statement {
public:
    StatementImpl(SessionImpl* s, std::shared_ptr<Core> core, const std::string& sql);
    // Leaves the Core's set first, so a later runDdl never touches this object. A MERGE's extra
    // statements are always finalized. Only a SELECT's main statement goes back to the Core's idle
    // list, for the next statement with the same compiled text; every other statement is
    // finalized.
    ~StatementImpl() override {
        core_->statements.erase(this);
        for (sqlite3_stmt* t : then_)
            sqlite3_finalize(t);
        if (st_ && kind_ == StatementKind::Select && !compiledSql_.empty())
            core_->keepIdle(compiledSql_, st_);
        else if (st_)
            sqlite3_finalize(st_);
    }
    // Called by runDdl on every open statement before a schema change. Resetting releases what the
    // statement holds on the database, and done_ makes the next fetch return false. A query that
    // took sequence numbers keeps its buffered rows, since fromBuffer_ is left as it is.
    void endCursor() {
        if (st_) sqlite3_reset(st_);
        pending_ = false;
        done_ = true;
    }

    StatementKind kind() const override { return kind_; }
    const std::vector<std::string>& parameterNames() const override { return binds_; }
    void bind(const std::string& name, const Value& value) override;
    void bind(int position, const Value& value) override;
    void execute() override;
    bool fetch() override;
    const std::vector<Column>& columns() const override { return columns_; }
    const Value& value(int column) const override;
    std::int64_t rowsAffected() const override { return rowsAffected_; }
    // Hands over the DBMS_OUTPUT lines of the last block by moving them out; execute clears the
    // vector before each block runs.
    std::vector<std::string> takeOutput() override { return std::move(output_); }

private:
    // The session that prepared the statement; execute and fail call back into it for
    // transactions, DDL, privileges and the catalog.
    SessionImpl* session_;
    std::shared_ptr<Core> core_;
    std::string sql_;
    // Kept after compilation because execute hands it to runTransactionControl or runDdl, and
    // reads a query's FOR UPDATE flag from it.
    ast::Statement ast_;
    StatementKind kind_ = StatementKind::Other;
    // Parameter names in the order the compiler, or blockBindNames for a block, found them; the
    // name at index i is SQLite parameter i + 1.
    std::vector<std::string> binds_;
    // Parallel to binds_: the value given for each parameter, and in bound_ whether one was given
    // at all, so bindTo and execute can raise ORA-01008 for a missing one.
    std::vector<Value> values_;
    std::vector<bool> bound_;
    // The SQLite text the compiler produced. It is also the key under which a query's statement is
    // kept in the idle list, and stays empty for kinds that are not compiled.
    std::string compiledSql_;
    // The quoted storage name of a DML target; fail strips the quotes to find the table whose
    // foreign keys a violation concerns.
    std::string targetStorage_;
    std::vector<Column> columns_;
    // One entry per column, parallel to columns_; readRow picks its conversion of each SQLite
    // value by it.
    std::vector<VType> vtypes_;
    // The main prepared statement; null for kinds that are not compiled and for EXPLAIN PLAN.
    sqlite3_stmt* st_ = nullptr;
    // further statements of a MERGE, run after st_ as part of it
    std::vector<std::string> thenSql_;
    std::vector<sqlite3_stmt*> then_;
    // True while one of then_ runs in st_'s place, so fail does not take the main statement's
    // UPDATE text for the statement that actually failed.
    bool inThen_ = false;
    // The current row; value() returns references into it, which hold until the next fetch or
    // execute.
    std::vector<Value> row_;
    bool pending_ = false; // a row read by execute() waits for the first fetch()
    bool usesSequences_ = false;
    // For such a query, execute reads every row inside a write transaction and stores them here;
    // fetch serves them afterwards, and bufferPos_ is the next one to hand out.
    std::vector<std::vector<Value>> buffered_; // rows of a query that took sequence numbers
    size_t bufferPos_ = 0;
    bool fromBuffer_ = false;
    // True when nothing more can be stepped. It starts true, so fetch before any execute returns
    // false.
    bool done_ = true;
    bool explain_ = false;
    // The rows changed by the last DML, or for a query the number of rows fetched so far.
    std::int64_t rowsAffected_ = 0;
    std::vector<std::string> output_; // DBMS_OUTPUT lines of a block

    void prepareSqlite();
    void bindAll();
    void bindTo(sqlite3_stmt* st);
    bool step();
    void readRow();
    [[noreturn]] void fail(int rc);
    friend class SessionImpl;
};

// A stored unit as DROP and ALTER find it.
struct CodeObject {
    // -1 until a catalog row fills it; findCode fills all three fields from orv_obj.
    int id = -1;
    std::string type;
    std::string status;
};

// The session proper: the state the compiler reads (user, schema, privileges), the transaction
// flag kept in step with SQLite, and every DDL handler. The handlers run inside the one write
// transaction runDdl opens, and report errors as OraError with the offset of the offending name.
class SessionImpl : public Session {
public:
    SessionImpl(std::shared_ptr<Core> core, const std::string& version)
        : core_(std::move(core)), version_(version) {}
    // Errors are swallowed because a destructor must not throw. An open transaction is committed
    // on a normal end and rolled back for a killed session.
    ~SessionImpl() override {
        try {
            // a killed session's work is undone, as the server does
            if (inTxn_) exec(core_->db, killed() ? "ROLLBACK" : "COMMIT");
        } catch (...) {
        }
    }

    std::string serverVersion() const override { return version_; }
    std::string userName() const override { return state_.user; }
    std::string currentSchema() const override { return state_.schema; }
    ConnectMode mode() const override { return mode_; }
    bool autoCommit() const override { return autoCommit_; }
    void setAutoCommit(bool on) override { autoCommit_ = on; }
    // TempTables hears of the end before COMMIT runs, so whatever it does in the database falls
    // inside the committed transaction. The recorded sequence advances are cleared even with no
    // transaction open: they matter only for writing the numbers back after a rollback, and a
    // commit keeps them.
    void commit() override {
        if (inTxn_) {
            if (temp_) temp_->endTransaction();
            exec(core_->db, "COMMIT");
            inTxn_ = false;
        }
        core_->ctx.seqAdvance.clear();
    }
    // After the ROLLBACK, keepSequenceNumbers writes back the sequence numbers the transaction
    // gave out, in its own short transaction.
    void rollback() override {
        if (inTxn_) {
            exec(core_->db, "ROLLBACK");
            inTxn_ = false;
        }
        try {
            keepSequenceNumbers();
        } catch (const OraError&) {
            // another session holds the write lock: the numbers are reissued at worst
            core_->ctx.seqAdvance.clear();
        }
    }
    // Sequence numbers are never given out twice, whatever happens to the transaction.
    void keepSequenceNumbers() {
        // Each seqAdvance entry is a sequence id with a pair: the value to keep and the sign of
        // the increment. An ascending sequence takes max(next_value, value) and a descending one
        // min, so next_value never moves back over a number already handed out; for example,
        // next_value rolled back to 5 while 8 was recorded gives 8. Inside an open transaction (a
        // failed statement, ROLLBACK TO) the updates join it and the record stays for a later full
        // rollback. Otherwise they are committed at once and the record is cleared.
        auto& adv = core_->ctx.seqAdvance;
        if (adv.empty()) return;
        bool own = !inTxn_;
        if (own) beginWrite();
        for (const auto& [id, v] : adv) {
            Stmt u(core_->db,
                   v.second > 0
                       ? "UPDATE orv_seq SET next_value = max(next_value, ?) WHERE obj = ?"
                       : "UPDATE orv_seq SET next_value = min(next_value, ?) WHERE obj = ?");
            u.bind(1, v.first).bind(2, id).run();
        }
        if (own) {
            exec(core_->db, "COMMIT");
            inTxn_ = false;
            adv.clear();
        }
    }
    // Callable from another thread while a statement runs; the flag alone is what busyHandler,
    // step and ora_alive() watch.
    void interrupt() override {
        core_->interrupted = true;
        // SQLite undoes the whole transaction when it interrupts a write: DML stops at its next
        // row through ora_alive() instead, which undoes only the statement
        if (!core_->runningDml) sqlite3_interrupt(core_->db);
    }
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        if (killed()) {
            if (killNoticed_) throw OraError(1012, "not logged on");
            killNoticed_ = true;
            if (inTxn_) sqlite3_exec(core_->db, "ROLLBACK", nullptr, nullptr, nullptr);
            inTxn_ = false;
            throw OraError(28, "your session has been killed");
        }
        refreshPrivileges(false);
        return std::make_unique<StatementImpl>(this, core_, sql);
    }

    void logon(const std::string& user, const std::string& password, ConnectMode mode);
    void beginWrite();
    bool inTransaction() const { return inTxn_; }
    // INVALID views a statement used without errors become VALID (when the lock is free now)
    void revalidateOnUse(const std::vector<int>& views);
    // Called after each successful DML; in auto-commit mode every statement ends its own
    // transaction.
    void afterDml() {
        if (autoCommit_) commit();
    }
    // Keeps inTxn_ true only while SQLite really is inside a transaction: sqlite3_get_autocommit
    // returns nonzero once SQLite has left it. Called after failures, before anything relies on
    // the flag again.
    void syncTxnState() {
        // SQLite may end a transaction on its own (interrupt, I/O error)
        if (inTxn_ && sqlite3_get_autocommit(core_->db)) inTxn_ = false;
    }
    void runDdl(const ast::Statement& st, const std::string& sql);
    void runPlsql(const std::string& text, const std::map<std::string, Value>& binds,
                  std::vector<std::string>& output);
    void runTransactionControl(const ast::Statement& st);

    // Public, so StatementImpl, the Compiler and PL/SQL execution all read the same user, schema
    // and privilege set.
    SessionState state_;
    std::shared_ptr<Core> core_;

private:
    std::string version_;
    ConnectMode mode_ = ConnectMode::Normal;
    // Off by default: changes wait for COMMIT, ROLLBACK, DDL or the end of the session.
    bool autoCommit_ = false;
    // Whether this session holds a SQLite write transaction it began with BEGIN IMMEDIATE; every
    // path that ends one sets the flag back to false.
    bool inTxn_ = false;
    long long dataVersion_ = -1;
    // The SQL text of the DDL being run, set by runDdl. The handlers that compile a query (CREATE
    // TABLE AS SELECT, CREATE VIEW) hand it to the Compiler so error offsets point into it.
    const std::string* ddlText_ = nullptr;
    std::unique_ptr<Catalog> catalog_;
    std::unique_ptr<TempTables> temp_;
    std::unique_ptr<SessionRegistration> registration_; // the session's row in V$SESSION
    bool killNoticed_ = false;
    // False before the registration exists (during open and logon); after that, true once the
    // registration reports the session killed.
    bool killed() const { return registration_ && registration_->isKilled(); }

    void refreshPrivileges(bool force);
    void ddlCreateTable(const ast::Statement& st);
    void ddlDropTable(const ast::Statement& st, bool truncate);
    void ddlCreateUser(const ast::UserSpec& u);
    void ddlAlterUser(const ast::UserSpec& u);
    void ddlDropUser(const ast::UserSpec& u);
    void ddlCreateRole(const ast::UserSpec& u);
    void ddlDropRole(const ast::UserSpec& u);
    void ddlGrant(const ast::GrantSpec& g);
    void ddlCreateIndex(const ast::CreateIndex& ix);
    void ddlDropIndex(const ast::Statement& st);
    void ddlCreateView(const ast::CreateView& v);
    void insertViewColumns(int id, const std::vector<ColumnRow>& cols);
    // dependencies: recorded from what a view's query or a unit's text names
    void recordDependencies(int objId, const std::vector<ObjectReference>& refs);
    void recordCodeDependencies(int objId, int ownerId, const std::string& source);
    void invalidateDependants(int objId);
    std::optional<int> namedObject(const ast::Name& n);
    // compiles a view's stored text again: VALID with fresh columns, or INVALID
    bool compileView(int objId, bool touch);
    void ddlCreateSequence(const ast::CreateSequence& q);
    void ddlDropSequence(const ast::Statement& st);
    void ddlCreateSynonym(const ast::Statement& st);
    void ddlDropSynonym(const ast::Statement& st);
    void ddlDropView(const ast::Statement& st);
    SessionState definerState(int ownerId, const std::string& owner);
    void dropForeignKeys(const std::vector<std::pair<int, std::string>>& keys);
    void ddlComment(const ast::Statement& st);
    void ddlCreateCode(const ast::StoredCode& c);
    void ddlAlterTable(const ast::Statement& st);
    void ddlRename(int ownerId, const ObjectRow& obj, const std::string& newName, int offset);
    void revalidateViews();
    void ddlDropCode(const ast::Statement& st);
    std::pair<int, CodeObject> existingCode(const ast::Statement& st, const char* verb);
    void ddlAlterCode(const ast::Statement& st);
    int codeOwner(const ast::Name& n, int code, const std::string& text);
    void addIndexRows(int indexId, int ownerId, const std::string& name, int tableId,
                      const std::string& storage, bool unique, bool bitmap, int conId,
                      const std::vector<std::string>& cols, const std::vector<bool>& desc, int ts);
    int tablespaceOf(const std::string& name, int offset);
    // QUOTA clauses with their tablespaces looked up (ORA-00959, ORA-30041 for temporary ones)
    std::vector<std::pair<int, long long>> resolveQuotas(const std::vector<ast::UserSpec::Quota>& q);
    int compareBound(const std::string& a, const std::string& b);
    int compareBounds(const std::vector<std::string>& a, const std::vector<std::string>& b);
    void addPartition(int objId, const std::string& type, size_t keyCount,
                      const ast::PartitionDef& d, int defaultTs, bool adding);
    std::string partitionCondition(int objId, int partId);
    std::string partitionPosition(int objId);
    void writePartitionTriggers(int objId, const std::string& storage,
                                const std::vector<ColumnRow>& columns);
    void ddlAlterSegment(const ast::Statement& st, const ObjectRow& obj);
    void addIndexPartitions(const ast::CreateIndex& ix, int indexId, int tableId, int ts,
                            const std::vector<std::string>& names);
    void followLocalIndexes(int tableId, int droppedPos);
    void deletePartitionRows(const ObjectRow& obj, int partId);
    // constraints switched on and off
    struct ConInfo {
        int id = 0;
        std::string name, type, cond, owner;
        std::vector<std::string> cols;
        int refCon = 0;
        std::string status = "ENABLED", validated = "VALIDATED";
    };
    ConInfo constraintInfo(int conId);
    void setConstraintState(int conId, const std::string& status, const std::string& validated);
    std::string violationCondition(const ConInfo& k, const ObjectRow& obj);
    void validateConstraint(const ConInfo& k, const ObjectRow& obj, const ast::Name* exceptions);
    void enforceConstraint(const ConInfo& k, const ObjectRow& obj, bool on);
    void editTableSql(const std::string& storage,
                      const std::function<std::string(const std::string&)>& edit);
    void ddlConstraintState(const ast::Statement& st, const ObjectRow& obj);
    void ddlAddConstraints(const ast::Statement& st, const ObjectRow& obj);
    void ddlDropKeyOrNotNull(const ast::Statement& st, const ObjectRow& obj, const ConInfo& k);
    void ddlModifyNullability(const ast::ColumnDef& c, const ObjectRow& obj);
    void ddlAnalyze(const ast::Statement& st);
    void ddlAlterIndex(const ast::Statement& st);
    long long analyzeTable(const ObjectRow& obj, const std::string& mode, long long sample,
                           bool percent, const std::string& now);
    void analyzeIndex(int indexId, const std::string& mode, long long sample, bool percent,
                      const std::string& now, bool validate);
    // Throws ORA-01031 at the given offset unless state_.has finds the privilege.
    void requirePrivilege(const std::string& p, int offset) {
        if (!state_.has(p)) throw OraError(1031, "insufficient privileges", offset);
    }
    friend std::unique_ptr<Session> Session::open(const OpenOptions&, const std::string&,
                                                  const std::string&, ConnectMode);
};

// ================================================================= open and logon

std::unique_ptr<Session> Session::open(const OpenOptions& options, const std::string& user,
                                       const std::string& password, ConnectMode mode) {
    // The name is resolved first because creating a database is reserved for SYS and SYSTEM.
    const std::string logonName = nameOf(user);
    std::error_code ec;
    // A relative path is made absolute against the current directory. An empty path, a failure
    // here, or a directory found below all report that the connect identifier cannot be resolved.
    fs::path path = fs::absolute(fs::path(options.path), ec);
    if (options.path.empty() || ec)
        throw OraError(12154, "TNS:could not resolve the connect identifier specified");
    bool exists = fs::exists(path, ec);
    if (exists && fs::is_directory(path, ec))
        throw OraError(12154, "TNS:could not resolve the connect identifier specified");
    bool creating = false;
    // A missing file is created only when createIfMissing is set and the logon is SYS or SYSTEM
    // with a non-empty password. Its parent folders are made first; a failure there is left for
    // sqlite3_open_v2 to report.
    if (!exists) {
        if (!options.createIfMissing || (logonName != "SYS" && logonName != "SYSTEM"))
            throw OraError(12154, "TNS:could not resolve the connect identifier specified");
        if (password.empty()) throw OraError(1005, "null password given; logon denied");
        creating = true;
        fs::create_directories(path.parent_path(), ec);
    }
    // The Core is created before the connection so the busy handler and the SQL functions can
    // point into it.
    auto core = std::make_shared<Core>();
    // Without SQLITE_OPEN_CREATE, a file that is not there makes the open fail instead of creating
    // an empty database. FULLMUTEX puts the connection in serialized mode, so calls from more than
    // one thread queue on its mutex.
    int flags = SQLITE_OPEN_READWRITE | (creating ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(path.string().c_str(), &core->db, flags, nullptr);
    // A failed open while creating is reported as a bad connect identifier; on an existing file it
    // is reported as an I/O error. Either way ~Core closes whatever handle the open left.
    if (rc != SQLITE_OK) {
        if (creating)
            throw OraError(12154, "TNS:could not resolve the connect identifier specified");
        throw OraError(1115, "IO error reading block from file");
    }
    // Extended result codes let fail tell SQLITE_CONSTRAINT_NOTNULL, UNIQUE, CHECK and FOREIGNKEY
    // apart.
    sqlite3_extended_result_codes(core->db, 1);
    // The handler's argument is the Core, which owns the connection the handler is installed on,
    // so the pointer lives as long as the handler can be called.
    sqlite3_busy_handler(core->db, busyHandler, core.get());
    // The file name without its extension names the database, and the file's folder receives the
    // dump folders made below.
    const std::string stem = path.stem().string();
    core->ctx.dbDir = path.parent_path().string();
    core->ctx.dbName = stem;
    core->ctx.hostName = hostName();
    core->ctx.startupTime = processStartup();
    core->ctx.statementTime = nowLocal();
    // ctx sits inside the heap-allocated Core, so the pointers that registerFunctions and
    // ctx.cancel receive stay valid while the connection lives.
    core->ctx.cancel = &core->interrupted;
    registerFunctions(core->db, &core->ctx);
    // A Catalog used only to create or upgrade the file; the session gets its own below.
    Catalog cat(core->db);
    // This version is used only for a new database; an existing one reports the version stored in
    // its catalog.
    std::string version = options.versionText.empty() ? "10.2.0.1.0" : options.versionText;
    try {
        // Settings that apply per connection. foreign_keys makes SQLite enforce the FOREIGN KEY
        // clauses written into table definitions, case_sensitive_like makes LIKE respect case as
        // the server does, and synchronous FULL syncs at every commit.
        exec(core->db, "PRAGMA foreign_keys = ON; PRAGMA case_sensitive_like = ON; "
                       "PRAGMA synchronous = FULL");
        // A new database gets WAL mode and then its whole catalog in one transaction, so a failure
        // part-way leaves nothing committed.
        if (creating) {
            exec(core->db, "PRAGMA journal_mode = WAL");
            exec(core->db, "BEGIN IMMEDIATE");
            cat.create(password, version, stem);
            exec(core->db, "COMMIT");
        } else {
            // An existing file must carry the catalog; the catalog is upgraded before WAL mode is
            // set.
            if (!cat.isDatabase()) throw OraError(1507, "database not mounted");
            cat.upgrade();
            exec(core->db, "PRAGMA journal_mode = WAL");
            version = cat.fact("version");
        }
    } catch (const OraError& e) {
        // Creation failed. The Core is released first so the connection is closed, then the file
        // and its WAL and shared-memory files are removed, so the next attempt finds no half-made
        // database.
        if (creating) {
            core.reset();
            fs::remove(path, ec);
            fs::remove(fs::path(path.string() + "-wal"), ec);
            fs::remove(fs::path(path.string() + "-shm"), ec);
        }
        // A corrupt block reported while opening surfaces as the database not being mounted.
        if (e.code() == 1578) throw OraError(1507, "database not mounted");
        throw;
    }
    // version now holds the stored version for an existing database, or the requested one for a
    // new database.
    core->ctx.version = version;
    // dump folders the server would keep next to its files
    for (const char* d : {"udump", "bdump", "cdump"})
        fs::create_directories(path.parent_path() / (stem + "_dump") / d, ec);

    // The session's Catalog and TempTables share the connection. The catalog is told about the
    // temporary tables, and the session state about the catalog, before logon, which reads both.
    auto s = std::make_unique<SessionImpl>(core, version);
    s->catalog_ = std::make_unique<Catalog>(core->db);
    s->temp_ = std::make_unique<TempTables>(core->db);
    s->catalog_->temp = s->temp_.get();
    s->state_.catalog = s->catalog_.get();
    // Throws for a wrong password, a locked account or a missing CREATE SESSION; the new session
    // and its Core are then destroyed.
    s->logon(logonName, password, mode);
    // The demo schema is filled by the new session through its own statements and committed as one
    // unit.
    if (creating && options.withDemo) {
        try {
            fillDemo(*s, core->db);
            s->commit();
        } catch (...) {
            // a half-filled demo is worse than none: start again on the next connection
            s.reset();
            core.reset();
            fs::remove(path, ec);
            fs::remove(fs::path(path.string() + "-wal"), ec);
            fs::remove(fs::path(path.string() + "-shm"), ec);
            throw;
        }
    }
    // The session is registered only after a successful logon (and demo), so V$SESSION never shows
    // a half-opened one. audsid comes from the context and the logon time is now.
    SessionFacts facts;
    facts.audsid = core->ctx.sessionId;
    facts.userId = s->state_.userId;
    facts.user = facts.schema = s->state_.user;
    facts.logonTime = dateToStorage(nowLocal());
    s->registration_ = std::make_unique<SessionRegistration>(core->db, facts);
    return s;
}

// Checks the password against the catalog hash, picks the session's identity by connect mode,
// creates the session's temp tables and loads its privileges. The order matters: refreshPrivileges
// fills the tables created just before it, and CREATE SESSION can only be checked once the
// privileges are loaded.
void SessionImpl::logon(const std::string& name, const std::string& password, ConnectMode mode) {
    const OraError denied(1017, "invalid username/password; logon denied");
    if (password.empty()) throw OraError(1005, "null password given; logon denied");
    auto u = catalog_->findUser(name);
    // unknown user and wrong password look the same; both still pay for one hash
    if (!u || u->type != 1 || u->passwordHash.empty()) {
        // Only type 1 rows (users; roles are type 0) with a stored hash may log on. The result of
        // this verification is ignored: the same denied error follows whatever it returns.
        verifyPassword(password,
                       "pbkdf2-sha256$100000$00000000000000000000000000000000$"
                       "0000000000000000000000000000000000000000000000000000000000000000");
        throw denied;
    }
    if (!verifyPassword(password, u->passwordHash)) throw denied;
    // The connect mode is recorded before the SYSDBA/SYSOPER check, which can still fail.
    mode_ = mode;
    // SYSDBA and SYSOPER need a direct grant of that privilege to the logged-on user. The session
    // then runs as SYS (with sysdba set) or as PUBLIC, not as that user.
    if (mode == ConnectMode::SysDba || mode == ConnectMode::SysOper) {
        const char* priv = mode == ConnectMode::SysDba ? "SYSDBA" : "SYSOPER";
        if (!catalog_->holdsDirect(u->id, priv)) throw OraError(1031, "insufficient privileges");
        if (mode == ConnectMode::SysDba) {
            state_.userId = state_.schemaId = kSysId;
            state_.user = state_.schema = "SYS";
            state_.sysdba = true;
        } else {
            state_.userId = state_.schemaId = kPublicId;
            state_.user = state_.schema = "PUBLIC";
        }
    } else {
        // A status containing LOCKED (LOCKED or EXPIRED & LOCKED) refuses the logon; EXPIRED alone
        // does not. Checked only for a normal connection.
        if (u->status.find("LOCKED") != std::string::npos)
            throw OraError(28000, "the account is locked");
        state_.userId = state_.schemaId = u->id;
        state_.user = state_.schema = u->name;
    }
    // Temp tables exist per connection, and IF NOT EXISTS keeps a second logon on the same
    // connection from failing.
    exec(
        core_->db,
        "CREATE TEMP TABLE IF NOT EXISTS orv_session_privs(name TEXT PRIMARY KEY, is_role INTEGER);"
        "CREATE TEMP TABLE IF NOT EXISTS orv_session_ids(id INTEGER PRIMARY KEY);"
        // the last ANALYZE INDEX ... VALIDATE STRUCTURE of this session, for INDEX_STATS
        "CREATE TEMP TABLE IF NOT EXISTS orv_index_stats(height INTEGER, blocks INTEGER, name "
        "TEXT, lf_rows INTEGER, lf_blks INTEGER, lf_rows_len INTEGER, lf_blk_len INTEGER, "
        "br_rows INTEGER, br_blks INTEGER, br_rows_len INTEGER, br_blk_len INTEGER, "
        "distinct_keys INTEGER, most_repeated_key INTEGER, btree_space INTEGER, used_space "
        "INTEGER, pct_used INTEGER, rows_per_key REAL, blks_gets_per_access REAL)");
    refreshPrivileges(true);
    if (mode == ConnectMode::Normal && !state_.has("CREATE SESSION"))
        throw OraError(1045,
                       "user " + state_.user + " lacks CREATE SESSION privilege; logon denied");
    // SYSOPER gets a fixed set that replaces whatever refreshPrivileges loaded. refreshPrivileges
    // returns early in that mode, so the set is never reloaded.
    if (mode == ConnectMode::SysOper) {
        state_.privileges = {"CREATE SESSION", "SYSOPER", "ALTER DATABASE", "RESTRICTED SESSION"};
    }
    // The SQL functions read the user from the context, so it is copied there.
    core_->ctx.user = state_.user;
    core_->ctx.userId = state_.userId;
}

void SessionImpl::refreshPrivileges(bool force) {
    long long dv = 0;
    {
        Stmt v(core_->db, "PRAGMA data_version");
        if (v.step()) dv = v.integer(0);
    }
    if (!force && dv == dataVersion_) return;
    dataVersion_ = dv;
    // A SYSOPER session keeps the fixed privilege set that logon gave it.
    if (mode_ == ConnectMode::SysOper) return;
    state_.ids = catalog_->enabledIds(state_.userId);
    state_.privileges = catalog_->privilegesOf(state_.userId);
    // SYSDBA holds every system privilege, whatever the catalog grants.
    if (state_.sysdba) {
        for (const auto& p : systemPrivileges())
            state_.privileges.insert(p);
    }
    exec(core_->db, "DELETE FROM temp.orv_session_privs; DELETE FROM temp.orv_session_ids");
    Stmt ins(core_->db, "INSERT OR IGNORE INTO temp.orv_session_privs VALUES(?, ?)");
    for (const auto& p : state_.privileges) {
        // Anything that is not a system privilege name is taken for a role and marked is_role = 1.
        ins.bind(1, p).bind(2, isSystemPrivilege(p) ? 0 : 1).run();
        // The same prepared INSERT is reused: the reset lets it run again, and the next binds
        // overwrite the old values.
        sqlite3_reset(ins.handle());
    }
    Stmt id(core_->db, "INSERT OR IGNORE INTO temp.orv_session_ids VALUES(?)");
    for (int i : state_.ids) {
        id.bind(1, i).run();
        sqlite3_reset(id.handle());
    }
    // our own writes bump nothing; read the version after them so they do not count
    Stmt v(core_->db, "PRAGMA data_version");
    if (v.step()) dataVersion_ = v.integer(0);
}

// Takes the write lock at once with BEGIN IMMEDIATE, so a conflicting writer is met here (after
// busyHandler's wait) and not half-way through a statement. An earlier interrupt is cleared first.
// An interrupt during the wait gives ORA-01013, any other failure the mapped SQLite error. Does
// nothing when a transaction is already open.
void SessionImpl::beginWrite() {
    if (inTxn_) return;
    core_->interrupted = false;
    int rc = sqlite3_exec(core_->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (core_->interrupted) throw OraError(1013, "user requested cancel of current operation");
        throwSqlite(core_->db, rc);
    }
    inTxn_ = true;
}

void SessionImpl::runTransactionControl(const ast::Statement& st) {
    switch (st.kind) {
    case ast::StmtKind::Commit:
        commit();
        break;
    case ast::StmtKind::Rollback:
        // Without a savepoint name this is a full ROLLBACK, and the sequence numbers are written
        // back too.
        if (st.savepoint.empty()) {
            rollback();
        } else {
            // Savepoints live only inside a SQLite transaction, so with none open the name cannot
            // exist.
            if (!inTxn_)
                throw OraError(1086, "savepoint '" + st.savepoint +
                                         "' never established in this session or is invalid");
            // ROLLBACK TO keeps both the transaction and the savepoint. The sequence numbers the
            // undone part gave out are written back inside the transaction, which stays open.
            int rc = sqlite3_exec(core_->db, ("ROLLBACK TO " + quoteIdent(st.savepoint)).c_str(),
                                  nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) keepSequenceNumbers();
            if (rc != SQLITE_OK)
                throw OraError(1086, "savepoint '" + st.savepoint +
                                         "' never established in this session or is invalid");
        }
        break;
    case ast::StmtKind::Savepoint:
        // The transaction is begun first so inTxn_ stays true. A SAVEPOINT outside a transaction
        // would otherwise start one on the SQLite side without the session knowing.
        beginWrite();
        exec(core_->db, "SAVEPOINT " + quoteIdent(st.savepoint));
        break;
    case ast::StmtKind::AlterSystem:
        // neither commits the session's transaction
        requirePrivilege("ALTER SYSTEM", st.offset);
        // KILL SESSION takes the identifier text, its offset for errors, and this session's own
        // registration.
        if (st.alterAction == "KILL SESSION") {
            SessionRegistration::kill(core_->db, st.newName, st.newNameOffset,
                                      registration_.get());
        } else if (inTxn_) {
            // Inside an open transaction SWITCH LOGFILE simply becomes part of it. Otherwise it
            // gets a transaction of its own, committed here or rolled back on failure.
            switchLogfile(core_->db);
        } else {
            beginWrite();
            try {
                switchLogfile(core_->db);
                exec(core_->db, "COMMIT");
            } catch (...) {
                sqlite3_exec(core_->db, "ROLLBACK", nullptr, nullptr, nullptr);
                inTxn_ = false;
                throw;
            }
            inTxn_ = false;
        }
        break;
    case ast::StmtKind::AlterSession:
        // Settings are applied in order, so an error on a later one leaves the earlier ones in
        // force.
        for (size_t i = 0; i < st.settings.size(); ++i) {
            const auto& [name, value] = st.settings[i];
            if (name == "NLS_DATE_FORMAT") {
                formatDate(DateTime{2000, 1, 1, 0, 0, 0, 0}, value); // rejects a bad model now
                core_->ctx.nlsDateFormat = value;
            } else if (name == "NLS_TIMESTAMP_FORMAT") {
                formatDate(DateTime{2000, 1, 1, 0, 0, 0, 0}, value);
                core_->ctx.nlsTimestampFormat = value;
            } else if (name == "CURRENT_SCHEMA") {
                // CURRENT_SCHEMA changes the schema names resolve in, not the user or the
                // privileges. It must name a user, not a role, and the V$SESSION row follows the
                // change.
                auto u = catalog_->findUser(value);
                if (!u || u->type != 1)
                    throw OraError(1435, "user does not exist", st.settingOffsets[i]);
                state_.schema = u->name;
                state_.schemaId = u->id;
                if (registration_) registration_->setSchema(u->name);
            }
            // other parameters (optimizer, SQL trace ...) have no effect here
        }
        break;
    default:
        break;
    }
}

// ================================================================= DDL

void SessionImpl::runPlsql(const std::string& text, const std::map<std::string, Value>& binds,
                           std::vector<std::string>& output) {
    // the block is one statement: auto-commit waits for its end, and an unhandled error undoes
    // what it did since it started (or since its own last COMMIT)
    const bool hadTxn = inTxn_;
    // Auto-commit is switched off for the block's duration so its statements do not commit one by
    // one. The savepoint marks where the block began inside a transaction that was already open.
    const bool ac = autoCommit_;
    autoCommit_ = false;
    if (hadTxn) exec(core_->db, "SAVEPOINT orv_block");
    BlockHost host;
    // The block's statements go through prepare, so kill checks and privilege refreshes apply to
    // each of them; cancellation is read from the shared interrupt flag.
    host.prepare = [this](const std::string& sql) { return prepare(sql); };
    host.cancelled = [this] { return core_->interrupted.load(); };
    try {
        runBlock(text, binds, host, output);
    } catch (...) {
        autoCommit_ = ac;
        // After a failure: if the block opened the transaction, or the savepoint is gone because
        // the block committed since it started, the whole transaction is rolled back. Otherwise
        // only the block's work is undone. The error is then rethrown unchanged.
        if (inTxn_) {
            if (!hadTxn || sqlite3_exec(core_->db, "ROLLBACK TO orv_block; RELEASE orv_block",
                                        nullptr, nullptr, nullptr) != SQLITE_OK)
                rollback();
        }
        throw;
    }
    autoCommit_ = ac;
    // The savepoint is released if the session is still in a transaction. If the block committed,
    // the savepoint is already gone and the failing RELEASE is ignored.
    if (hadTxn && inTxn_) sqlite3_exec(core_->db, "RELEASE orv_block", nullptr, nullptr, nullptr);
    // In auto-commit mode the block's work commits once, at its end.
    if (ac) commit();
}

void SessionImpl::runDdl(const ast::Statement& st, const std::string& sql) {
    // ddlText_ keeps pointing at sql after runDdl returns; only DDL handlers read it, and each
    // runDdl call sets it anew.
    ddlText_ = &sql;
    commit(); // DDL commits what came before, even when it fails itself
    // Open cursors are ended before any schema change, so no SQLite statement of this connection
    // is in the middle of a read while tables are altered or dropped.
    for (auto* st : core_->statements)
        st->endCursor();
    // One write transaction covers the whole DDL, so catalog rows and the SQLite schema change
    // together or not at all.
    beginWrite();
    try {
        switch (st.kind) {
        case ast::StmtKind::CreateTable:
            ddlCreateTable(st);
            break;
        case ast::StmtKind::DropTable:
            // Dependants are marked INVALID before the drop, while namedObject can still find the
            // object by its name.
            if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlDropTable(st, false);
            // Every view is compiled again, which also catches views that used the dropped table
            // without a recorded dependency.
            revalidateViews();
            break;
        case ast::StmtKind::TruncateTable:
            // TRUNCATE keeps the table's shape, so nothing that uses the table is invalidated.
            ddlDropTable(st, true);
            break;
        case ast::StmtKind::CreateUser:
            ddlCreateUser(*st.user);
            break;
        case ast::StmtKind::AlterUser:
            ddlAlterUser(*st.user);
            break;
        case ast::StmtKind::DropUser:
            ddlDropUser(*st.user);
            break;
        case ast::StmtKind::CreateRole:
            ddlCreateRole(*st.user);
            break;
        case ast::StmtKind::DropRole:
            ddlDropRole(*st.user);
            break;
        case ast::StmtKind::Grant:
            ddlGrant(*st.grant);
            break;
        case ast::StmtKind::CreateIndex:
            ddlCreateIndex(*st.createIndex);
            break;
        case ast::StmtKind::DropIndex:
            ddlDropIndex(st);
            break;
        case ast::StmtKind::CreateView:
            ddlCreateView(*st.createView);
            break;
        case ast::StmtKind::DropView:
            if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlDropView(st);
            break;
        case ast::StmtKind::Comment:
            ddlComment(st);
            break;
        case ast::StmtKind::CreateSequence:
            ddlCreateSequence(*st.createSequence);
            break;
        case ast::StmtKind::DropSequence:
            if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlDropSequence(st);
            break;
        case ast::StmtKind::CreateSynonym:
            ddlCreateSynonym(st);
            break;
        case ast::StmtKind::DropSynonym:
            ddlDropSynonym(st);
            break;
        case ast::StmtKind::CreateCode:
            ddlCreateCode(*st.code);
            break;
        case ast::StmtKind::AlterTable:
            // a changed shape or name invalidates what uses the table; storage changes do not
            if (st.alterAction == "ADD" || st.alterAction == "MODIFY" ||
                st.alterAction == "DROP COLUMN" || st.alterAction == "RENAME")
                if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlAlterTable(st);
            revalidateViews();
            break;
        case ast::StmtKind::Rename: {
            // RENAME works only in the current schema and only on tables, views and sequences. The
            // object's dependants are invalidated because they named it by its old name.
            auto obj = catalog_->findObject(state_.schemaId, st.object.last());
            if (!obj || (obj->type != "TABLE" && obj->type != "VIEW" && obj->type != "SEQUENCE"))
                throw OraError(942, "table or view does not exist", st.object.offset());
            invalidateDependants(obj->id);
            ddlRename(state_.schemaId, *obj, st.newName, st.newNameOffset);
            revalidateViews();
            break;
        }
        case ast::StmtKind::DropCode:
            // Dropping a package body or a trigger leaves dependants alone: recordCodeDependencies
            // never records either type as something another object depends on.
            if (st.objectType != "PACKAGE BODY" && st.objectType != "TRIGGER")
                if (auto id = namedObject(st.object)) invalidateDependants(*id);
            ddlDropCode(st);
            break;
        case ast::StmtKind::AlterCode:
            ddlAlterCode(st);
            break;
        case ast::StmtKind::Analyze:
            ddlAnalyze(st);
            break;
        case ast::StmtKind::AlterIndex:
            ddlAlterIndex(st);
            break;
        case ast::StmtKind::AlterStorage:
            // Tablespace changes need ALTER TABLESPACE; every other storage change needs ALTER
            // DATABASE.
            requirePrivilege(st.objectType == "TABLESPACE" ? "ALTER TABLESPACE" : "ALTER DATABASE",
                             st.offset);
            alterStorage(core_->db, st);
            break;
        default:
            // Any other statement kind that reaches runDdl is not a DDL this engine knows.
            throw OraError(900, "invalid SQL statement", st.offset);
        }
        // Success commits the DDL and its catalog rows together. Any exception rolls back
        // everything since beginWrite, but not the commit of earlier work at the start.
        exec(core_->db, "COMMIT");
        inTxn_ = false;
    } catch (...) {
        sqlite3_exec(core_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        inTxn_ = false;
        throw;
    }
    // only users, roles and grants change what the session holds; other DDL leaves it alone
    switch (st.kind) {
    case ast::StmtKind::CreateUser:
    case ast::StmtKind::AlterUser:
    case ast::StmtKind::DropUser:
    case ast::StmtKind::CreateRole:
    case ast::StmtKind::DropRole:
    case ast::StmtKind::Grant:
        refreshPrivileges(true);
        break;
    default:
        break;
    }
}

namespace {

// The SQLite column affinity for a declared type, chosen by the compiler's value type: number
// types get NUMERIC, BLOB types BLOB, and everything else TEXT, dates included, since they are
// stored in their text form.
std::string affinity(const std::string& type) {
    VType t = Compiler::typeOf(type);
    if (t == VType::Number) return "NUMERIC";
    if (t == VType::Blob) return "BLOB";
    return "TEXT";
}

// Joins with bare commas and no quoting. Callers quote SQL names beforehand, and the unquoted form
// matches the group_concat(name, ',') lists read back from the catalog. Example: {A, B} gives
// "A,B".
std::string joinCols(const std::vector<std::string>& c) {
    std::string s;
    for (size_t i = 0; i < c.size(); ++i)
        s += (i ? "," : "") + c[i];
    return s;
}

// The columns of a view from its compiled query, named by the view's own list if it has one.
std::vector<ColumnRow> viewColumns(const Compiled& c, const std::vector<std::string>& names,
                                   const ast::Select& sel, int off) {
    // A view's column list must give exactly one name per query column, or ORA-01730 follows.
    if (!names.empty() && names.size() != c.columns.size())
        throw OraError(1730, "invalid number of column names specified", off);
    std::vector<ColumnRow> cols;
    for (size_t i = 0; i < c.columns.size(); ++i) {
        const Column& m = c.columns[i].meta;
        ColumnRow r;
        r.colNo = int(i) + 1;
        r.name = names.empty() ? m.name : names[i];
        // A name is plain when it is non-empty and holds only letters, digits, _, $, #, spaces or
        // non-ASCII bytes. An expression's generated name such as SAL*2 fails with ORA-00998, at
        // that select item's offset.
        bool plain = !r.name.empty();
        for (char ch : r.name)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$' ||
                  ch == '#' || static_cast<unsigned char>(ch) >= 0x80 || ch == ' '))
                plain = false;
        if (!plain)
            throw OraError(998, "must name this expression with a column alias",
                           i < sel.items.size() ? sel.items[i].offset : off);
        // Duplicate names, from the query or from the view's own list, give ORA-00957.
        for (const auto& prev : cols)
            if (prev.name == r.name) throw OraError(957, "duplicate column name", off);
        // Storage attributes as the dictionary shows them. NUMBER has length 22 with the query's
        // precision and scale, DATE 7, TIMESTAMP 11 with scale 6, and LOBs 4000. CHAR and RAW have
        // length at least 1. Any other type becomes VARCHAR2 with its size capped at 4000, and an
        // unknown or zero size becomes 4000.
        switch (m.type) {
        case ColumnType::Number:
            r.type = "NUMBER";
            r.length = 22;
            r.precision = m.precision;
            r.hasPrecision = m.precision > 0;
            r.scale = m.scale;
            break;
        case ColumnType::Char:
            r.type = "CHAR";
            r.length = std::max(1, m.size);
            break;
        case ColumnType::Date:
            r.type = "DATE";
            r.length = 7;
            break;
        case ColumnType::Timestamp:
            r.type = "TIMESTAMP";
            r.length = 11;
            r.scale = 6;
            break;
        case ColumnType::Clob:
        case ColumnType::Long:
            r.type = "CLOB";
            r.length = 4000;
            break;
        case ColumnType::Blob:
            r.type = "BLOB";
            r.length = 4000;
            break;
        case ColumnType::Raw:
            r.type = "RAW";
            r.length = std::max(1, m.size);
            break;
        default:
            r.type = "VARCHAR2";
            r.length = m.size > 0 && m.size <= 4000 ? m.size : 4000;
            break;
        }
        r.nullable = m.nullable;
        cols.push_back(r);
    }
    return cols;
}

// The table's columns a check condition names, in the order they first appear.
std::vector<std::string> checkColumns(const std::string& cond, const std::vector<ColumnRow>& cols) {
    // Scans the condition's identifier tokens and keeps each that equals a column name, once.
    // Example: "SAL > 0 AND COMM < SAL" over columns SAL and COMM gives SAL, COMM. Case must match
    // exactly.
    std::vector<std::string> out;
    for (const auto& t : tokenize(cond)) {
        if (t.kind != Tok::Ident) continue;
        for (const auto& c : cols)
            if (c.name == t.text && std::find(out.begin(), out.end(), t.text) == out.end())
                out.push_back(t.text);
    }
    return out;
}

// Writes the attributes given in a clause into an object's segment row, leaving the others.
void storeSegment(sqlite3* db, int objId, const ast::Physical& p,
                  const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    // Creates the segment row if it is missing, then writes only the attributes given, one UPDATE
    // each. An empty Physical therefore just makes sure the row exists, which several callers rely
    // on before updating orv_seg directly. Column names come from the fixed list below or from the
    // callers' extra pairs.
    Stmt ins(db, "INSERT OR IGNORE INTO orv_seg(obj) VALUES(?)");
    ins.bind(1, objId).run();
    std::vector<std::pair<const char*, std::optional<long long>>> nums = {
        {"pct_free", p.pctFree},
        {"pct_used", p.pctUsed},
        {"ini_trans", p.iniTrans},
        {"max_trans", p.maxTrans},
        {"initial_extent", p.initial},
        {"next_extent", p.next},
        {"min_extents", p.minExtents},
        {"max_extents", p.maxExtents},
        {"pct_increase", p.pctIncrease},
        {"freelists", p.freelists},
        {"freelist_groups", p.freelistGroups}};
    // COMPRESS is written only when the clause gives it; otherwise the stored value stays.
    if (p.compress) nums.emplace_back("compress", *p.compress);
    for (const auto& [col, v] : nums) {
        if (!v) continue;
        Stmt u(db, std::string("UPDATE orv_seg SET ") + col + "=? WHERE obj=?");
        u.bind(1, *v).bind(2, objId).run();
    }
    std::vector<std::pair<std::string, std::string>> texts = extra;
    if (!p.bufferPool.empty()) texts.emplace_back("buffer_pool", p.bufferPool);
    if (p.logging) texts.emplace_back("logging", *p.logging ? "Y" : "N");
    if (p.cache) texts.emplace_back("cache", *p.cache ? "Y" : "N");
    // REVERSE is only ever set to Y here, never back.
    if (p.reverse) texts.emplace_back("reverse", "Y");
    for (const auto& [col, v] : texts) {
        Stmt u(db, "UPDATE orv_seg SET " + col + "=? WHERE obj=?");
        u.bind(1, v).bind(2, objId).run();
    }
}

// The values of a bound list as written, split at the commas outside parentheses and quotes.
std::vector<std::string> splitBounds(const std::string& text) {
    // A single or double quote starts quoting, and the same character ends it, so a doubled ''
    // inside a literal closes and reopens it without harm. Example: "10, 'a,b', f(1,2)" gives
    // "10", "'a,b'" and "f(1,2)". An empty text gives one empty item.
    std::vector<std::string> out;
    std::string curr;
    int depth = 0;
    char quote = 0;
    for (char ch : text) {
        if (quote) {
            if (ch == quote) quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            --depth;
        } else if (ch == ',' && depth == 0) {
            out.push_back(curr);
            curr.clear();
            continue;
        }
        curr += ch;
    }
    out.push_back(curr);
    // Each item loses surrounding blanks, tabs and line ends; an item made only of these becomes
    // empty.
    for (auto& v : out) {
        size_t b = v.find_first_not_of(" \t\r\n");
        size_t e = v.find_last_not_of(" \t\r\n");
        v = b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
    }
    return out;
}

// MAXVALUE in any letter case. It is not an expression, so it is compared in C++ rather than in
// SQL.
bool isMaxValue(const std::string& v) {
    return upperAscii(v) == "MAXVALUE";
}

} // namespace

// Validates every QUOTA clause before anything is stored, so a bad one leaves the user unchanged.
// Returns (tablespace id, bytes) pairs in clause order.
std::vector<std::pair<int, long long>>
SessionImpl::resolveQuotas(const std::vector<ast::UserSpec::Quota>& quotas) {
    std::vector<std::pair<int, long long>> out;
    for (const auto& q : quotas) {
        auto t = catalog_->tablespaceId(q.tablespace);
        if (!t) throw OraError(959, "tablespace '" + q.tablespace + "' does not exist", q.offset);
        Stmt c(core_->db, "SELECT contents FROM orv_ts WHERE ts = ?");
        c.bind(1, *t);
        if (c.step() && c.text(0) == "TEMPORARY")
            throw OraError(30041, "Cannot grant quota on the tablespace", q.offset);
        out.emplace_back(*t, q.bytes);
    }
    return out;
}

// The id of the tablespace a segment is to be placed in. The name must exist, and temporary and
// undo tablespaces are refused with the server's errors.
int SessionImpl::tablespaceOf(const std::string& name, int offset) {
    auto t = catalog_->tablespaceId(name);
    if (!t) throw OraError(959, "tablespace '" + name + "' does not exist", offset);
    Stmt c(core_->db, "SELECT contents FROM orv_ts WHERE ts=?");
    c.bind(1, *t);
    if (c.step() && c.text(0) == "TEMPORARY")
        throw OraError(2195, "Attempt to create PERMANENT object in a TEMPORARY tablespace",
                       offset);
    if (c.text(0) == "UNDO")
        throw OraError(30022, "Cannot create segments in undo tablespace", offset);
    return *t;
}

// -1, 0 or 1 as bound value a sorts before, with or after b (Oracle's comparison rules)
int SessionImpl::compareBound(const std::string& a, const std::string& b) {
    // Two MAXVALUEs are equal, and MAXVALUE is above everything else; neither case needs SQL.
    const bool ma = isMaxValue(a), mb = isMaxValue(b);
    if (ma || mb) return ma == mb ? 0 : ma ? 1 : -1;
    // Other bounds are compared by the engine itself, through the session's prepare, so literals
    // and functions in them mean what they mean in SQL. Bounds are pasted into the text as
    // written. Example: a = "10" and b = "20" select -1.
    auto q = prepare("SELECT CASE WHEN (" + a + ") < (" + b + ") THEN -1 WHEN (" + a + ") = (" + b +
                     ") THEN 0 ELSE 1 END FROM DUAL");
    q->execute();
    // A query that returns no row counts as "after".
    if (!q->fetch()) return 1;
    const Value v = q->value(0);
    if (auto* i = std::get_if<std::int64_t>(&v.v)) return int(*i);
    if (auto* d = std::get_if<double>(&v.v)) return int(*d);
    return 1; // NULL bounds never collate lower
}

// Compares column by column; the first difference decides. Example: (10, MAXVALUE) against (10,
// 5): the first columns tie, MAXVALUE beats 5, so the result is 1. Lists of different lengths are
// compared only over their common prefix.
int SessionImpl::compareBounds(const std::vector<std::string>& a,
                               const std::vector<std::string>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (int c = compareBound(a[i], b[i])) return c;
    return 0;
}

// Appends one partition to a table's orv_part rows at the next position, after checking its kind,
// name and bounds against the partitions already there. adding tells ALTER TABLE ADD PARTITION
// (ORA-14074) apart from CREATE TABLE (ORA-14037) when a range bound is not above the last one.
void SessionImpl::addPartition(int objId, const std::string& type, size_t keyCount,
                               const ast::PartitionDef& d, int defaultTs, bool adding) {
    // Every partition must be of the table's partitioning kind.
    if (d.kind != type) throw OraError(922, "missing or invalid option", d.offset);
    // A partition is an object of its own for ids and segment rows. An unnamed one is called SYS_P
    // followed by that id, for example SYS_P5123.
    const int id = catalog_->nextObjectId();
    std::string name = d.name;
    if (name.empty()) name = "SYS_P" + std::to_string(id);
    {
        Stmt dup(core_->db, "SELECT 1 FROM orv_part WHERE obj=? AND name=?");
        dup.bind(1, objId).bind(2, name);
        if (dup.step()) throw OraError(14013, "duplicate partition name", d.offset);
    }
    // Position 1 for the first partition, otherwise one past the highest. lastHigh is the previous
    // partition's bound text, split again below.
    int pos = 1;
    std::string lastName, lastHigh;
    {
        Stmt last(core_->db, "SELECT pos, name, high_value FROM orv_part WHERE obj=? ORDER BY pos "
                             "DESC LIMIT 1");
        last.bind(1, objId);
        if (last.step()) {
            pos = int(last.integer(0)) + 1;
            lastName = last.text(1);
            lastHigh = last.text(2);
        }
    }
    if (type == "RANGE") {
        // A range bound needs exactly one value per key column.
        if (d.bounds.size() > keyCount)
            throw OraError(14017, "partition bound list contains too many elements", d.offset);
        if (d.bounds.size() < keyCount)
            throw OraError(14018, "partition bound list contains too few elements", d.offset);
        // Each new range bound must be strictly above the last one. Example: with last bound 100,
        // a new 100 compares 0 and is refused; 200 compares 1 and is accepted.
        if (pos > 1 && compareBounds(d.bounds, splitBounds(lastHigh)) <= 0) {
            if (adding)
                throw OraError(14074,
                               "partition bound must collate higher than that of the last "
                               "partition",
                               d.offset);
            throw OraError(14037, "partition bound of partition \"" + lastName + "\" is too high",
                           d.offset);
        }
    } else if (type == "LIST") {
        // No list partition can be added once any partition holds DEFAULT, and no value in the new
        // list may equal one already listed. NULL entries of the other lists, and DEFAULT in the
        // new list, are not compared.
        Stmt others(core_->db, "SELECT high_value FROM orv_part WHERE obj=?");
        others.bind(1, objId);
        while (others.step()) {
            for (const auto& o : splitBounds(others.text(0))) {
                if (upperAscii(o) == "DEFAULT")
                    throw OraError(14323, "cannot add partition when DEFAULT partition exists",
                                   d.offset);
                for (const auto& b : d.bounds)
                    if (upperAscii(b) != "DEFAULT" && upperAscii(o) != "NULL" &&
                        compareBound(o, b) == 0)
                        throw OraError(14310,
                                       "VALUES LIST of partition \"" + name +
                                           "\" must contain at least one value not in other "
                                           "partitions",
                                       d.offset);
            }
        }
    }
    // The table's tablespace, unless the partition names its own.
    int ts = defaultTs;
    if (!d.phys.tablespace.empty()) ts = tablespaceOf(d.phys.tablespace, d.phys.tablespaceOffset);
    Stmt ins(core_->db,
             "INSERT INTO orv_part(id, obj, pos, name, high_value, ts) VALUES(?,?,?,?,?,?)");
    ins.bind(1, id).bind(2, objId).bind(3, pos).bind(4, name);
    // Hash partitions have no bound, so high_value is NULL; range and list partitions keep the
    // bound text as written.
    if (type == "HASH")
        ins.bindNull(5);
    else
        ins.bind(5, d.highValue);
    ins.bind(6, ts).run();
    storeSegment(core_->db, id, d.phys);
}

// An Oracle expression over the key columns of a range or list partitioned table giving the
// position of the partition a row belongs to, NULL when it maps to none; empty for other tables.
// A NULL key sorts above every bound (only a MAXVALUE partition takes it) and matches a list
// only through NULL or DEFAULT.
std::string SessionImpl::partitionPosition(int objId) {
    // Key columns in key order, quoted as SQL names for pasting into the expression.
    std::vector<std::string> keys;
    {
        Stmt k(core_->db, "SELECT name FROM orv_partkey WHERE obj=? ORDER BY pos");
        k.bind(1, objId);
        while (k.step())
            keys.push_back(quoteIdent(k.text(0)));
    }
    std::string type;
    {
        Stmt t(core_->db, "SELECT partitioning FROM orv_seg WHERE obj=?");
        t.bind(1, objId);
        if (t.step()) type = t.text(0);
    }
    std::vector<std::string> highs;
    {
        Stmt p(core_->db, "SELECT high_value FROM orv_part WHERE obj=? ORDER BY pos");
        p.bind(1, objId);
        while (p.step())
            highs.push_back(p.text(0));
    }
    // Empty for hash or unpartitioned tables, and for a table with no key or no partitions.
    if (keys.empty() || highs.empty() || (type != "RANGE" && type != "LIST")) return {};
    std::string e = "CASE";
    // Each partition's WHEN tests keys < bound column by column, built from the last column
    // backwards; the first true WHEN wins, so partitions are tried in position order. Example with
    // keys A and B and bound "10, 20": ("A" < (10) OR ("A" = (10) AND ("B" < (20) OR ("B" = (20)
    // AND 1=0)))). A NULL key makes every comparison unknown, so only a WHEN that became 1=1
    // through MAXVALUE can take it.
    if (type == "RANGE") {
        for (size_t i = 0; i < highs.size(); ++i) {
            // keys < bound, compared column by column
            const auto b = splitBounds(highs[i]);
            // 1=0 means keys equal to the whole bound are not below it: a range bound is
            // exclusive.
            std::string c = "1=0";
            for (size_t j = b.size(); j-- > 0;) {
                // Bound values beyond the number of key columns are ignored.
                if (j >= keys.size()) continue;
                // MAXVALUE at a column means every value there fits, so the test built for the
                // later columns is replaced by 1=1.
                if (isMaxValue(b[j])) {
                    c = "1=1";
                    continue;
                }
                c = "(" + keys[j] + " < (" + b[j] + ") OR (" + keys[j] + " = (" + b[j] + ") AND " +
                    c + "))";
            }
            e += " WHEN " + c + " THEN " + std::to_string(i + 1);
        }
        return e + " END";
    }
    // List partitions test only the first key column. Example: bounds "1, 2", "NULL" and "DEFAULT"
    // give CASE WHEN "K" IN (1, 2) THEN 1 WHEN "K" IS NULL THEN 2 ELSE 3 END.
    std::string other;
    for (size_t i = 0; i < highs.size(); ++i) {
        // A DEFAULT partition becomes the ELSE branch, wherever it stands in the order.
        if (upperAscii(highs[i]) == "DEFAULT") {
            other = " ELSE " + std::to_string(i + 1);
            continue;
        }
        std::string values;
        bool withNull = false;
        for (const auto& v : splitBounds(highs[i])) {
            if (upperAscii(v) == "NULL")
                withNull = true;
            else
                values += (values.empty() ? "" : ", ") + v;
        }
        std::string c = values.empty() ? "" : keys[0] + " IN (" + values + ")";
        if (withNull) c = keys[0] + " IS NULL" + (c.empty() ? "" : " OR " + c);
        // A list with no usable value adds no WHEN.
        if (c.empty()) continue;
        e += " WHEN " + c + " THEN " + std::to_string(i + 1);
    }
    // With only a DEFAULT partition, substr(6) drops " ELSE " and leaves its position, for example
    // "3". With no partition that can hold anything, the position is NULL.
    if (e == "CASE") return other.empty() ? "NULL" : other.substr(6);
    return e + other + " END";
}

// An Oracle condition true for the rows that belong to one partition of a range or list
// partitioned table.
std::string SessionImpl::partitionCondition(int objId, int partId) {
    // Example: position expression P and a partition at position 2 give "(P) = 2". A partition not
    // found, or a table whose position expression is empty, gives 1=0, which matches no row.
    const std::string at = partitionPosition(objId);
    Stmt p(core_->db, "SELECT pos FROM orv_part WHERE id=? AND obj=?");
    p.bind(1, partId).bind(2, objId);
    if (at.empty() || !p.step()) return "1=0";
    return "(" + at + ") = " + std::to_string(p.integer(0));
}

// SQLite triggers on a range or list partitioned table that refuse rows whose key maps to no
// partition (ORA-14400) and, unless row movement is enabled, updates that would move a row to
// another partition (ORA-14402). Written again whenever the partitions or the setting change.
void SessionImpl::writePartitionTriggers(int objId, const std::string& storage,
                                         const std::vector<ColumnRow>& columns) {
    // The old triggers are dropped first, so the call can be repeated, and a table whose position
    // expression is empty is left with none.
    const std::string id = std::to_string(objId);
    exec(core_->db, "DROP TRIGGER IF EXISTS main." + quoteIdent("P" + id + "$ins"));
    exec(core_->db, "DROP TRIGGER IF EXISTS main." + quoteIdent("P" + id + "$upd"));
    const std::string at = partitionPosition(objId);
    if (at.empty()) return;
    ResolvedTable self;
    self.columns = columns;
    // The position expression is written in the server's SQL; it is compiled into SQLite SQL over
    // the table's own columns.
    Compiler cc(state_, at);
    VType vt;
    const std::string pos = cc.columnExpression(*parseExpression(at), &self, &vt);
    std::vector<std::string> keys;
    {
        Stmt k(core_->db, "SELECT name FROM orv_partkey WHERE obj=? ORDER BY pos");
        k.bind(1, objId);
        while (k.step())
            keys.push_back(quoteIdent(k.text(0)));
    }
    // Evaluates the compiled position for the NEW or OLD row. The key columns are selected as a
    // one-row subquery under their own names, which is what the compiled expression refers to.
    // Example with key "A": (SELECT <pos> FROM (SELECT NEW."A" AS "A")).
    auto of = [&](const char* row) {
        std::string sel;
        for (const auto& k : keys)
            sel += (sel.empty() ? "" : ", ") + std::string(row) + "." + k + " AS " + k;
        return "(SELECT " + pos + " FROM (SELECT " + sel + "))";
    };
    // A row in orv_rowmove means ENABLE ROW MOVEMENT.
    bool rowMovement = false;
    {
        Stmt r(core_->db, "SELECT 1 FROM orv_rowmove WHERE obj=?");
        r.bind(1, objId);
        rowMovement = r.step();
    }
    // A row whose keys map to no partition is refused: the trigger raises an ABORT with the
    // ORA-14400 text, ending the statement.
    const std::string unmapped = "SELECT RAISE(ABORT, 'ORA-14400: inserted partition key does not "
                                 "map to any partition') WHERE " +
                                 of("NEW") + " IS NULL;";
    exec(core_->db, "CREATE TRIGGER main." + quoteIdent("P" + id + "$ins") + " BEFORE INSERT ON " +
                        quoteIdent(storage) + " BEGIN " + unmapped + " END");
    std::string keyList;
    for (const auto& k : keys)
        keyList += (keyList.empty() ? "" : ", ") + k;
    std::string body = unmapped;
    // IS NOT compares NULL positions as equal, so an update that keeps a row in its partition
    // passes.
    if (!rowMovement)
        body += " SELECT RAISE(ABORT, 'ORA-14402: updating partition key column would cause a "
                "partition change') WHERE " +
                of("NEW") + " IS NOT " + of("OLD") + ";";
    // Declared for UPDATE OF the key columns only, so updates of other columns never fire it.
    exec(core_->db, "CREATE TRIGGER main." + quoteIdent("P" + id + "$upd") + " BEFORE UPDATE OF " +
                        keyList + " ON " + quoteIdent(storage) + " BEGIN " + body + " END");
}

// Creates a table as SQLite table T<id> and records it in the catalog. It writes the columns, the
// constraints (keys as unique indexes K<id>, checks and foreign keys as clauses of the SQLite
// definition), the backing index rows, segment attributes, partitions and row movement, and
// finally fills the table for AS SELECT. All of it happens inside runDdl's transaction, so any
// error undoes everything.
void SessionImpl::ddlCreateTable(const ast::Statement& st) {
    const ast::CreateTable& ct = *st.createTable;
    const int off = ct.name.offset();
    int ownerId = state_.schemaId;
    std::string owner = state_.schema;
    // A two-part name places the table in another user's schema; the first part must be a user,
    // not a role.
    if (ct.name.parts.size() == 2) {
        auto u = catalog_->findUser(ct.name.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + ct.name.parts[0] + "' does not exist", off);
        ownerId = u->id;
        owner = u->name;
    }
    // In the own schema CREATE TABLE or CREATE ANY TABLE is enough; in another schema only CREATE
    // ANY TABLE is. SYSDBA needs neither.
    if (ownerId == state_.userId && !state_.sysdba) {
        if (!state_.has("CREATE TABLE") && !state_.has("CREATE ANY TABLE"))
            requirePrivilege("CREATE TABLE", st.offset);
    } else if (!state_.sysdba) {
        requirePrivilege("CREATE ANY TABLE", st.offset);
    }
    const std::string& name = ct.name.last();
    // Any object of that name in the owner's schema blocks the create, whatever its type.
    if (catalog_->findObject(ownerId, name))
        throw OraError(955, "name is already used by an existing object", off);
    // CREATE TABLE ... AS SELECT: the columns come from the query
    std::vector<ast::ColumnDef> columnDefs = ct.columns;
    // For AS SELECT the query is compiled once. Its result columns become column definitions,
    // appended after any listed ones, and fillSql becomes the INSERT that copies its rows.
    std::string fillSql;
    if (ct.asSelect) {
        Compiler q(state_, *ddlText_);
        Compiled c = q.select(*ct.asSelect);
        // DDL cannot take bind values, so a query with parameters is refused.
        if (!q.binds().empty())
            throw OraError(1027, "bind variables not allowed for data definition operations",
                           ct.asSelect->offset);
        std::string list;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const Column& m = c.columns[i].meta;
            ast::ColumnDef d;
            d.offset = ct.asSelect->offset;
            d.name = m.name;
            bool plain = !m.name.empty();
            for (char ch : m.name)
                if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$' ||
                      ch == '#' || static_cast<unsigned char>(ch) >= 0x80 || ch == ' '))
                    plain = false;
            // Same naming rule as for view columns: an unnamed expression gives ORA-00998, at the
            // item's offset when the counts line up and at the query's otherwise.
            if (!plain)
                throw OraError(998, "must name this expression with a column alias",
                               ct.asSelect->items.size() == c.columns.size()
                                   ? ct.asSelect->items[i].offset
                                   : ct.asSelect->offset);
            switch (m.type) {
            case ColumnType::Number:
                d.type = "NUMBER";
                d.precision = m.precision;
                d.scale = m.scale;
                d.hasPrecision = m.precision > 0;
                break;
            case ColumnType::Char:
                d.type = "CHAR";
                d.length = std::max(1, m.size);
                break;
            case ColumnType::Date:
                d.type = "DATE";
                break;
            case ColumnType::Timestamp:
                d.type = "TIMESTAMP";
                d.scale = 6;
                break;
            case ColumnType::Clob:
            case ColumnType::Long:
                d.type = "CLOB";
                break;
            case ColumnType::Blob:
                d.type = "BLOB";
                break;
            case ColumnType::Raw:
                d.type = "RAW";
                d.length = std::max(1, m.size);
                break;
            default:
                d.type = "VARCHAR2";
                d.length = m.size > 0 && m.size <= 4000 ? m.size : 4000;
                break;
            }
            // A query column that cannot be NULL gives a NOT NULL column, which becomes a named
            // check below.
            d.notNull = !m.nullable;
            columnDefs.push_back(d);
            list += (i ? ", " : "") + quoteIdent(m.name);
        }
        // The compiled query's columns are read as s.c1 to s.cN. Example with two columns A and B:
        // ("A", "B") SELECT s.c1, s.c2 FROM (<compiled query>) AS s.
        std::string src;
        for (size_t i = 0; i < c.columns.size(); ++i)
            src += (i ? ", " : "") + std::string("s.c") + std::to_string(i + 1);
        fillSql = "(" + list + ") SELECT " + src + " FROM (" + c.sql + ") AS s";
    }
    auto owningUser = catalog_->userById(ownerId);
    // The owner's default tablespace, or id 4 when the owner's row is not found.
    int ts = owningUser ? owningUser->defaultTs : 4;
    if (!ct.tablespace.empty()) {
        // A temporary table takes no TABLESPACE clause.
        if (ct.temporary)
            throw OraError(14451, "unsupported feature with temporary table",
                           ct.phys.tablespaceOffset);
        ts = tablespaceOf(ct.tablespace, ct.phys.tablespaceOffset);
    }
    const int objId = catalog_->nextObjectId();
    // The SQLite name is T followed by the object id, never the table's own name, so RENAME
    // changes only catalog rows.
    const std::string storage = "T" + std::to_string(objId);
    const std::string now = dateToStorage(nowLocal());
    // columns
    std::vector<ColumnRow> cols;
    for (const auto& c : columnDefs) {
        // Duplicate column names are caught whether they come from the column list or from the
        // query.
        for (const auto& prev : cols)
            if (prev.name == c.name) throw OraError(957, "duplicate column name", c.offset);
        ColumnRow r;
        r.colNo = int(cols.size()) + 1;
        r.name = c.name;
        r.type = c.type;
        r.hasPrecision = c.hasPrecision && c.precision > 0;
        r.precision = c.precision;
        r.scale = c.scale;
        r.hasScale = c.hasScale;
        // An inline PRIMARY KEY makes the column mandatory, as NOT NULL does; table-level keys are
        // handled further down.
        r.nullable = !c.notNull && !c.primaryKey;
        r.defaultSql = c.defaultSql;
        // Dictionary length by type: 22 for numbers, 7 for DATE, 11 for TIMESTAMP, 4000 for LOBs,
        // 0 for the LONG types, 10 for ROWID, and the declared length otherwise.
        if (c.type == "NUMBER" || c.type == "FLOAT")
            r.length = 22;
        else if (c.type == "DATE")
            r.length = 7;
        else if (c.type == "TIMESTAMP")
            r.length = 11;
        else if (c.type == "CLOB" || c.type == "BLOB" || c.type == "NCLOB")
            r.length = 4000;
        else if (c.type == "LONG" || c.type == "LONG RAW")
            r.length = 0;
        else if (c.type == "ROWID")
            r.length = 10;
        else
            r.length = c.length;
        // FLOAT always has a precision: 126 when none is given.
        if (c.type == "FLOAT") r.precision = c.precision ? c.precision : 126, r.hasPrecision = true;
        cols.push_back(std::move(r));
    }
    if (cols.size() > 1000)
        throw OraError(1792, "maximum number of columns in a table or view is 1000", off);
    // constraints, gathered from column and table clauses
    struct Con {
        std::string name, type;
        std::vector<std::string> cols;
        std::string checkSql, refSql, deleteRule;
        int refCon = 0;
        int offset = 0;
        bool generated = false;
        bool disabled = false, novalidate = false;
    };
    std::vector<Con> cons;
    for (const auto& c : columnDefs) {
        if (c.notNull)
            cons.push_back({c.notNullName,
                            "C",
                            {c.name},
                            "\"" + c.name + "\" IS NOT NULL",
                            "",
                            "",
                            0,
                            c.offset,
                            c.notNullName.empty()});
        if (c.primaryKey)
            cons.push_back({c.pkName, "P", {c.name}, "", "", "", 0, c.offset, c.pkName.empty()});
        if (c.unique)
            cons.push_back(
                {c.uniqueName, "U", {c.name}, "", "", "", 0, c.offset, c.uniqueName.empty()});
        if (!c.checkSql.empty())
            cons.push_back(
                {c.checkName, "C", {c.name}, c.checkSql, "", "", 0, c.offset, c.checkName.empty()});
        if (!c.refTable.parts.empty()) {
            Con k{c.refName, "R", {c.name}, "", "", "", 0, c.offset, c.refName.empty()};
            // resolved below with the table constraints
            cons.push_back(k);
            cons.back().refSql = joinCols(c.refTable.parts) + "|" + joinCols(c.refCols);
        }
    }
    for (const auto& tc : ct.constraints) {
        Con k{tc.name, tc.type, tc.columns, tc.checkSql, "", "", 0, tc.offset, tc.name.empty()};
        if (tc.type == "C" && k.cols.empty()) k.cols = checkColumns(tc.checkSql, cols);
        k.disabled = tc.disabled;
        k.novalidate = tc.novalidate;
        if (tc.type == "R") k.refSql = joinCols(tc.refTable.parts) + "|" + joinCols(tc.refCols);
        cons.push_back(k);
    }
    int pkCount = 0;
    for (const auto& k : cons)
        if (k.type == "P") ++pkCount;
    if (pkCount > 1) throw OraError(2260, "table can have only one primary key", st.offset);
    // primary key columns are mandatory, whichever clause names the key
    for (const auto& k : cons)
        if (k.type == "P" && !k.disabled)
            for (auto& c : cols)
                for (const auto& kc : k.cols)
                    if (c.name == kc) c.nullable = false;
    // build the SQLite table
    ResolvedTable self;
    self.columns = cols;
    self.owner = owner;
    self.name = name;
    std::string ddl = "CREATE TABLE " + quoteIdent(storage) + " (";
    for (size_t i = 0; i < cols.size(); ++i) {
        const auto& c = cols[i];
        bool notNull = !c.nullable;
        ddl += (i ? ", " : "") + quoteIdent(c.name) + " " + affinity(c.type) +
               (notNull ? " NOT NULL" : "");
        if (!c.defaultSql.empty()) {
            // the DEFAULT is applied by INSERT; check here that it compiles
            Compiler dc(state_, c.defaultSql);
            VType vt;
            auto e = parseExpression(c.defaultSql);
            dc.columnExpression(*e, nullptr, &vt);
        }
    }
    int conId = catalog_->nextConstraintId();
    const int firstConId = conId; // cons[i] gets firstConId + i
    struct Backing {
        std::string name;
        int con;
        std::vector<std::string> cols;
        std::vector<bool> desc;
    };
    std::vector<Backing> backingIndexes; // primary and unique keys are kept by indexes
    std::vector<std::string> keyIndexes;
    Stmt insCon(core_->db, "INSERT INTO orv_con(id,owner,name,obj,type,cols,ref_con,delete_rule,"
                           "search_condition,generated) VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (auto& k : cons) {
        for (const auto& col : k.cols) {
            bool ok = false;
            for (const auto& c : cols)
                if (c.name == col) ok = true;
            if (!ok) throw OraError(904, "\"" + col + "\": invalid identifier", k.offset);
        }
        int id = conId++;
        if (k.name.empty()) {
            char b[32];
            std::snprintf(b, sizeof b, "SYS_C%07d", id);
            k.name = b;
        }
        {
            Stmt chk(core_->db, "SELECT 1 FROM orv_con WHERE owner=? AND name=?");
            chk.bind(1, ownerId).bind(2, k.name);
            if (chk.step())
                throw OraError(2264, "name already used by an existing constraint", k.offset);
            for (const auto& other : cons)
                if (&other != &k && other.name == k.name)
                    throw OraError(2264, "name already used by an existing constraint", k.offset);
        }
        std::vector<std::string> q;
        for (const auto& c : k.cols)
            q.push_back(quoteIdent(c));
        if (k.type == "P" || k.type == "U")
            backingIndexes.push_back({k.name, id, k.cols, std::vector<bool>(k.cols.size(), false)});
        if (k.disabled) {
            // kept in the catalog only; ENABLE puts it into force
        } else if (k.type == "P" || k.type == "U") {
            // keys are unique indexes of their own, so that they can be disabled and enabled
            keyIndexes.push_back("CREATE UNIQUE INDEX " + quoteIdent("K" + std::to_string(id)) +
                                 " ON " + quoteIdent(storage) + " (" + joinCols(q) + ")");
        } else if (k.type == "C" && !k.checkSql.empty() &&
                   k.checkSql.find(" IS NOT NULL") == std::string::npos) {
            Compiler cc(state_, k.checkSql);
            auto e = parseExpression(k.checkSql);
            VType vt;
            std::string x = cc.columnExpression(*e, &self, &vt);
            ddl += ", CONSTRAINT " + quoteIdent("K" + std::to_string(id)) + " CHECK (" + x + ")";
        } else if (k.type == "R") {
            auto bar = k.refSql.find('|');
            std::string tname = k.refSql.substr(0, bar), rcols = k.refSql.substr(bar + 1);
            ast::Name rn;
            size_t p = 0;
            while (true) {
                size_t d = tname.find(',', p);
                rn.parts.push_back(
                    tname.substr(p, d == std::string::npos ? std::string::npos : d - p));
                rn.offsets.push_back(k.offset);
                if (d == std::string::npos) break;
                p = d + 1;
            }
            std::vector<std::string> refCols;
            p = 0;
            while (!rcols.empty()) {
                size_t d = rcols.find(',', p);
                refCols.push_back(
                    rcols.substr(p, d == std::string::npos ? std::string::npos : d - p));
                if (d == std::string::npos) break;
                p = d + 1;
            }
            if (ct.temporary)
                throw OraError(14455,
                               "attempt to create referential integrity constraint on temporary "
                               "table",
                               k.offset);
            Compiler rc(state_, "");
            bool selfRef = (rn.parts.size() == 1 && rn.parts[0] == name) ||
                           (rn.parts.size() == 2 && rn.parts[0] == owner && rn.parts[1] == name);
            std::string parentStorage;
            std::vector<ConstraintRow> parentCons;
            if (selfRef) {
                parentStorage = storage;
                // the table's own keys are being created with it
                for (const auto& other : cons)
                    if (other.type == "P" || other.type == "U") {
                        ConstraintRow cr;
                        cr.id = firstConId + int(&other - cons.data());
                        cr.type = other.type;
                        cr.columns = other.cols;
                        cr.name = other.name;
                        parentCons.push_back(cr);
                    }
            } else {
                ResolvedTable parent = rc.resolveTable(rn, TableAccess::Select);
                if (parent.dictionary)
                    throw OraError(942, "table or view does not exist", k.offset);
                if (temp_->isTemporary(parent.objId))
                    throw OraError(14455,
                                   "attempt to create referential integrity constraint on "
                                   "temporary table",
                                   k.offset);
                parentStorage = parent.storage.substr(1, parent.storage.size() - 2);
                parentCons = catalog_->constraintsOf(parent.objId);
            }
            const ConstraintRow* match = nullptr;
            for (const auto& pc : parentCons) {
                if (pc.type != "P" && pc.type != "U") continue;
                if (refCols.empty() ? pc.type == "P" : pc.columns == refCols) match = &pc;
            }
            if (!match || match->columns.size() != k.cols.size())
                throw OraError(2270, "no matching unique or primary key for this column-list",
                               k.offset);
            std::vector<std::string> pq;
            for (const auto& c : match->columns)
                pq.push_back(quoteIdent(c));
            k.refCon = match->id;
            ddl += ", CONSTRAINT " + quoteIdent("K" + std::to_string(id)) + " FOREIGN KEY (" +
                   joinCols(q) + ") REFERENCES " + quoteIdent(parentStorage) + " (" + joinCols(pq) +
                   ")";
            k.deleteRule = "NO ACTION";
        }
        insCon.bind(1, id)
            .bind(2, ownerId)
            .bind(3, k.name)
            .bind(4, objId)
            .bind(5, k.type)
            .bind(6, joinCols(k.cols));
        if (k.refCon)
            insCon.bind(7, k.refCon);
        else
            insCon.bindNull(7);
        if (k.type == "R")
            insCon.bind(8, k.deleteRule);
        else
            insCon.bindNull(8);
        if (k.type == "C")
            insCon.bind(9, k.checkSql);
        else
            insCon.bindNull(9);
        insCon.bind(10, std::string(k.generated ? "GENERATED NAME" : "USER NAME"));
        insCon.run();
        sqlite3_reset(insCon.handle());
        sqlite3_clear_bindings(insCon.handle());
        Stmt cc(core_->db, "INSERT INTO orv_ccol(con, pos, name) VALUES(?,?,?)");
        for (size_t p = 0; p < k.cols.size(); ++p) {
            cc.bind(1, id).bind(2, int(p) + 1).bind(3, k.cols[p]).run();
            sqlite3_reset(cc.handle());
        }
        if (k.disabled || k.novalidate)
            setConstraintState(id, k.disabled ? "DISABLED" : "ENABLED",
                               k.novalidate ? "NOT VALIDATED" : "VALIDATED");
    }
    ddl += ")";
    exec(core_->db, ddl);
    for (const auto& x : keyIndexes)
        exec(core_->db, x);
    {
        Stmt o(
            core_->db,
            "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status,storage,ts)"
            " VALUES(?,?,?,'TABLE',1,?,?,'VALID',?,?)");
        o.bind(1, objId)
            .bind(2, ownerId)
            .bind(3, name)
            .bind(4, now)
            .bind(5, now)
            .bind(6, storage)
            .bind(7, ts)
            .run();
    }
    for (size_t k = 0; k < backingIndexes.size(); ++k) {
        const auto& b = backingIndexes[k];
        addIndexRows(catalog_->nextObjectId(), ownerId, b.name, objId, "", true, false, b.con,
                     b.cols, b.desc, ts);
    }
    {
        std::vector<std::pair<std::string, std::string>> extra;
        if (ct.temporary) {
            extra.emplace_back("temporary", "Y");
            extra.emplace_back("duration", ct.preserveRows ? "SYS$SESSION" : "SYS$TRANSACTION");
        }
        if (ct.organizationIndex) {
            if (pkCount == 0) throw OraError(25175, "no PRIMARY KEY constraint found", st.offset);
            extra.emplace_back("iot", "Y");
        }
        if (ct.partitioning) extra.emplace_back("partitioning", ct.partitioning->type);
        storeSegment(core_->db, objId, ct.phys, extra);
    }
    if (ct.partitioning) {
        const auto& p = *ct.partitioning;
        for (size_t i = 0; i < p.columns.size(); ++i) {
            const ColumnRow* col = nullptr;
            for (const auto& c : cols)
                if (c.name == p.columns[i]) col = &c;
            if (!col)
                throw OraError(904, "\"" + p.columns[i] + "\": invalid identifier",
                               p.columnOffsets[i]);
            if (col->type == "CLOB" || col->type == "BLOB" || col->type == "LONG" ||
                col->type == "LONG RAW")
                throw OraError(14135, "a LOB column cannot serve as a partitioning column",
                               p.columnOffsets[i]);
            for (size_t j = 0; j < i; ++j)
                if (p.columns[j] == p.columns[i])
                    throw OraError(957, "duplicate column name", p.columnOffsets[i]);
            Stmt k(core_->db, "INSERT INTO orv_partkey(obj, pos, name) VALUES(?,?,?)");
            k.bind(1, objId).bind(2, int(i) + 1).bind(3, p.columns[i]).run();
        }
        for (const auto& d : p.partitions)
            addPartition(objId, p.type, p.columns.size(), d, ts, false);
    }
    if (ct.rowMovement) {
        Stmt r(core_->db, "INSERT INTO orv_rowmove(obj) VALUES(?)");
        r.bind(1, objId).run();
    }
    if (ct.partitioning) writePartitionTriggers(objId, storage, cols);
    if (!fillSql.empty() && !ct.temporary)
        exec(core_->db, "INSERT INTO " + quoteIdent(storage) + " " + fillSql);
    // a temporary table's rows are the creating session's: kept when they outlive the DDL's
    // commit, never in the shared definition table
    if (!fillSql.empty() && ct.temporary && ct.preserveRows)
        exec(core_->db, "INSERT INTO " + quoteIdent(temp_->storageFor(objId, storage)) + " " +
                            fillSql);
    Stmt c(core_->db,
           "INSERT INTO orv_col(obj,col,name,type,length,precision,scale,nullable,default_sql)"
           " VALUES(?,?,?,?,?,?,?,?,?)");
    for (const auto& col : cols) {
        c.bind(1, objId).bind(2, col.colNo).bind(3, col.name).bind(4, col.type).bind(5, col.length);
        if (col.hasPrecision)
            c.bind(6, col.precision);
        else
            c.bindNull(6);
        if (col.type == "NUMBER" && !col.hasPrecision && col.scale == 0 && !col.hasScale)
            c.bindNull(7);
        else
            c.bind(7, col.scale);
        c.bind(8, col.nullable ? 1 : 0);
        if (col.defaultSql.empty())
            c.bindNull(9);
        else
            c.bind(9, col.defaultSql);
        c.run();
        sqlite3_reset(c.handle());
        sqlite3_clear_bindings(c.handle());
    }
}

void SessionImpl::ddlDropTable(const ast::Statement& st, bool truncate) {
    Compiler comp(state_, "");
    ResolvedTable t;
    try {
        t = comp.resolveTable(st.object, truncate ? TableAccess::Delete : TableAccess::Drop);
    } catch (const OraError& e) {
        if (e.code() == 1031 && !truncate) {
            // the dictionary views are no tables of the user's
            throw;
        }
        throw;
    }
    if (t.dictionary) throw OraError(1031, "insufficient privileges", st.object.offset());
    if (t.isView) throw OraError(942, "table or view does not exist", st.object.offset());
    if (t.ownerId != state_.userId && !state_.sysdba &&
        !state_.has(truncate ? "DELETE ANY TABLE" : "DROP ANY TABLE"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    std::string storage = t.storage;
    if (truncate) {
        // REUSE STORAGE keeps every extent the table has; DROP STORAGE (the default) gives back
        // all but the initial ones
        std::vector<int> segs = {t.objId};
        {
            Stmt p(core_->db, "SELECT id FROM orv_part WHERE obj = ?");
            p.bind(1, t.objId);
            while (p.step())
                segs.push_back(int(p.integer(0)));
        }
        {
            Stmt ix(core_->db, "SELECT obj FROM orv_ind WHERE tab = ?");
            ix.bind(1, t.objId);
            while (ix.step())
                segs.push_back(int(ix.integer(0)));
        }
        ast::Physical none;
        for (int seg : segs) {
            storeSegment(core_->db, seg, none);
            if (st.reuseStorage) keepAllocation(core_->db, seg);
        }
        exec(core_->db, "DELETE FROM " + storage);
        if (!st.reuseStorage)
            for (int seg : segs) {
                Stmt u(core_->db, "UPDATE orv_seg SET extra_bytes = 0 WHERE obj = ?");
                u.bind(1, seg).run();
            }
        Stmt u(core_->db, "UPDATE orv_obj SET last_ddl=? WHERE id=?");
        u.bind(1, dateToStorage(nowLocal())).bind(2, t.objId).run();
        return;
    }
    // tables whose foreign keys point here
    std::vector<std::pair<int, std::string>> childKeys; // constraint id, child storage
    {
        Stmt ch(core_->db,
                "SELECT k.id, o.storage FROM orv_con k JOIN orv_con p ON p.id = k.ref_con "
                "JOIN orv_obj o ON o.id = k.obj WHERE k.type = 'R' AND p.obj = ? AND k.obj <> ?");
        ch.bind(1, t.objId).bind(2, t.objId);
        while (ch.step())
            childKeys.emplace_back(int(ch.integer(0)), ch.text(1));
    }
    if (!childKeys.empty()) {
        if (!st.cascade)
            throw OraError(2449, "unique/primary keys in table referenced by foreign keys",
                           st.object.offset());
        dropForeignKeys(childKeys);
    }
    exec(core_->db, "DROP TABLE " + storage);
    temp_->forget(t.objId);
    catalog_->forgetObject(t.objId);
}

namespace {

// Cuts `, CONSTRAINT "K<id>" FOREIGN KEY (...) REFERENCES "T.." (...)` out of a table's
// definition as this engine wrote it; empty when the clause is not found.
std::string withoutForeignKey(const std::string& sql, int conId) {
    const std::string head = ", CONSTRAINT \"K" + std::to_string(conId) + "\" FOREIGN KEY";
    size_t b = sql.find(head);
    if (b == std::string::npos) return {};
    size_t i = b + head.size();
    int groups = 0, depth = 0;
    bool quoted = false;
    for (; i < sql.size() && groups < 2; ++i) {
        char c = sql[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) ++groups;
    }
    if (groups < 2) return {};
    return sql.substr(0, b) + sql.substr(i);
}

// The table definition without one CHECK constraint; empty when it is not there.
std::string withoutCheck(const std::string& sql, int conId) {
    const std::string head = ", CONSTRAINT \"K" + std::to_string(conId) + "\" CHECK";
    size_t b = sql.find(head);
    if (b == std::string::npos) return {};
    size_t i = b + head.size();
    int depth = 0;
    bool opened = false;
    char quote = 0;
    for (; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '(') ++depth, opened = true;
        if (c == ')' && --depth == 0 && opened) {
            ++i;
            break;
        }
    }
    if (!opened || depth != 0) return {};
    return sql.substr(0, b) + sql.substr(i);
}

} // namespace

// DROP TABLE ... CASCADE CONSTRAINTS: the children's foreign keys go. Removing a foreign key
// does not change how SQLite stores the table, so its definition is edited in place.
void SessionImpl::dropForeignKeys(const std::vector<std::pair<int, std::string>>& keys) {
    long long version = 0;
    {
        Stmt v(core_->db, "PRAGMA schema_version");
        if (v.step()) version = v.integer(0);
    }
    exec(core_->db, "PRAGMA writable_schema = ON");
    try {
        for (const auto& [conId, storage] : keys) {
            std::string sql;
            {
                Stmt q(core_->db,
                       "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
                q.bind(1, storage);
                if (q.step()) sql = q.text(0);
            }
            std::string edited = withoutForeignKey(sql, conId);
            if (edited.empty()) edited = withoutCheck(sql, conId);
            if (edited.empty())
                throw OraError(600, "internal error code, arguments: [foreign key]");
            Stmt u(core_->db, "UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?");
            u.bind(1, edited).bind(2, storage).run();
            for (const char* d :
                 {"DELETE FROM orv_ccol WHERE con = ?", "DELETE FROM orv_con WHERE id = ?"}) {
                Stmt del(core_->db, d);
                del.bind(1, conId).run();
            }
        }
        exec(core_->db, "PRAGMA schema_version = " + std::to_string(version + 1));
    } catch (...) {
        sqlite3_exec(core_->db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        throw;
    }
    exec(core_->db, "PRAGMA writable_schema = OFF");
}

SessionState SessionImpl::definerState(int ownerId, const std::string& owner) {
    SessionState d;
    d.catalog = catalog_.get();
    d.userId = d.schemaId = ownerId;
    d.user = d.schema = owner;
    d.sysdba = ownerId == kSysId;
    d.privileges = catalog_->privilegesOf(ownerId);
    d.ids = catalog_->enabledIds(ownerId);
    return d;
}

void SessionImpl::addIndexRows(int indexId, int ownerId, const std::string& name, int tableId,
                               const std::string& storage, bool unique, bool bitmap, int conId,
                               const std::vector<std::string>& cols, const std::vector<bool>& desc,
                               int ts) {
    if (catalog_->findIndex(ownerId, name))
        throw OraError(955, "name is already used by an existing object");
    const std::string now = dateToStorage(nowLocal());
    Stmt o(core_->db, "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status,"
                      "storage,ts) VALUES(?,?,?,'INDEX',4,?,?,'VALID',?,?)");
    o.bind(1, indexId).bind(2, ownerId).bind(3, name).bind(4, now).bind(5, now);
    if (storage.empty())
        o.bindNull(6);
    else
        o.bind(6, storage);
    o.bind(7, ts).run();
    Stmt i(core_->db, "INSERT INTO orv_ind(obj,tab,uniqueness,index_type,con) VALUES(?,?,?,?,?)");
    i.bind(1, indexId).bind(2, tableId).bind(3, std::string(unique ? "UNIQUE" : "NONUNIQUE"));
    i.bind(4, std::string(bitmap ? "BITMAP" : "NORMAL"));
    if (conId)
        i.bind(5, conId);
    else
        i.bindNull(5);
    i.run();
    Stmt c(core_->db, "INSERT INTO orv_icol(obj,pos,name,descend) VALUES(?,?,?,?)");
    for (size_t k = 0; k < cols.size(); ++k) {
        c.bind(1, indexId).bind(2, int(k) + 1).bind(3, cols[k]);
        c.bind(4, std::string(k < desc.size() && desc[k] ? "DESC" : "ASC")).run();
        sqlite3_reset(c.handle());
    }
}

void SessionImpl::ddlCreateIndex(const ast::CreateIndex& ix) {
    Compiler comp(state_, "");
    ResolvedTable t = comp.resolveTable(ix.table, TableAccess::Select);
    if (t.dictionary) throw OraError(1031, "insufficient privileges", ix.table.offset());
    if (t.isView) throw OraError(1702, "a view is not appropriate here", ix.table.offset());
    int ownerId = state_.schemaId;
    std::string owner = state_.schema;
    if (ix.name.parts.size() == 2) {
        auto u = catalog_->findUser(ix.name.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + ix.name.parts[0] + "' does not exist",
                           ix.name.offset());
        ownerId = u->id;
        owner = u->name;
    }
    if ((ownerId != state_.userId || t.ownerId != state_.userId) && !state_.has("CREATE ANY INDEX"))
        throw OraError(1031, "insufficient privileges", ix.name.offset());
    // keys that are expressions are indexed as the compiled expression and shown as hidden
    // columns SYS_NC<n>$, numbered on from the table's columns
    std::vector<std::string> names = ix.columns, keySql(ix.columns.size());
    bool functionBased = false;
    int hidden = int(t.columns.size());
    {
        Stmt nc(core_->db, "SELECT max(CAST(substr(c.name, 7, 5) AS INTEGER)) FROM orv_icol c JOIN "
                           "orv_ind i ON i.obj = c.obj WHERE i.tab = ? AND c.name LIKE 'SYS_NC%$'");
        nc.bind(1, t.objId);
        if (nc.step() && !nc.isNull(0)) hidden = std::max(hidden, int(nc.integer(0)));
    }
    for (size_t k = 0; k < ix.expressions.size(); ++k) {
        if (ix.expressions[k].empty()) continue;
        functionBased = true;
        const int at = ix.columnOffsets[k];
        try {
            auto e = parseExpression(ix.expressions[k]);
            Compiler ec(state_, ix.expressions[k]);
            VType vt;
            keySql[k] = "(" + ec.columnExpression(*e, &t, &vt) + ")";
        } catch (const OraError& e) {
            throw OraError(e.code(), e.text(), e.offset() >= 0 ? at + e.offset() : at);
        }
        char b[32];
        std::snprintf(b, sizeof b, "SYS_NC%05d$", ++hidden);
        names[k] = b;
    }
    for (size_t k = 0; k < ix.columns.size(); ++k) {
        if (!keySql[k].empty()) continue;
        bool found = false;
        for (const auto& c : t.columns)
            if (c.name == ix.columns[k]) found = true;
        if (!found)
            throw OraError(904, "\"" + ix.columns[k] + "\": invalid identifier",
                           ix.columnOffsets[k]);
        for (size_t j = 0; j < k; ++j)
            if (ix.columns[j] == ix.columns[k])
                throw OraError(957, "duplicate column name", ix.columnOffsets[k]);
    }
    if (catalog_->findIndex(ownerId, ix.name.last()))
        throw OraError(955, "name is already used by an existing object", ix.name.offset());
    {
        Stmt same(core_->db,
                  "SELECT group_concat(name, ',') FROM (SELECT i.obj, c.name FROM orv_ind i "
                  "JOIN orv_icol c ON c.obj = i.obj WHERE i.tab = ? ORDER BY i.obj, c.pos) "
                  "GROUP BY obj");
        same.bind(1, t.objId);
        std::string mine;
        for (size_t k = 0; k < names.size(); ++k)
            mine += (k ? "," : "") + names[k];
        while (same.step())
            if (same.text(0) == mine)
                throw OraError(1408, "such column list already indexed", ix.columnOffsets[0]);
    }
    auto indexOwner = catalog_->userById(ownerId);
    int ts = indexOwner ? indexOwner->defaultTs : 4;
    if (!ix.tablespace.empty()) ts = tablespaceOf(ix.tablespace, ix.phys.tablespaceOffset);
    const int id = catalog_->nextObjectId();
    const std::string storage = "I" + std::to_string(id);
    std::string cols;
    for (size_t k = 0; k < ix.columns.size(); ++k)
        cols += (k ? ", " : "") + (keySql[k].empty() ? quoteIdent(ix.columns[k]) : keySql[k]) +
                (ix.descending[k] ? " DESC" : "");
    int rc = sqlite3_exec(core_->db,
                          ("CREATE " + std::string(ix.unique ? "UNIQUE " : "") + "INDEX " +
                           quoteIdent(storage) + " ON " + t.mainStorage + " (" + cols + ")")
                              .c_str(),
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_CONSTRAINT ||
            sqlite3_extended_errcode(core_->db) == SQLITE_CONSTRAINT_UNIQUE)
            throw OraError(1452, "cannot CREATE UNIQUE INDEX; duplicate keys found",
                           ix.name.offset());
        if (functionBased && std::strstr(sqlite3_errmsg(core_->db), "non-deterministic"))
            throw OraError(1743, "only pure functions can be indexed", ix.columnOffsets[0]);
        throwSqlite(core_->db, rc);
    }
    addIndexRows(id, ownerId, ix.name.last(), t.objId, storage, ix.unique, ix.bitmap, 0, names,
                 ix.descending, ts);
    if (functionBased) {
        Stmt ty(core_->db,
                "UPDATE orv_ind SET index_type = 'FUNCTION-BASED ' || index_type WHERE obj = ?");
        ty.bind(1, id).run();
        Stmt x(core_->db, "INSERT INTO orv_iexpr(obj, pos, expr, sql) VALUES(?,?,?,?)");
        for (size_t k = 0; k < keySql.size(); ++k) {
            if (keySql[k].empty()) continue;
            x.bind(1, id).bind(2, int(k) + 1).bind(3, ix.expressions[k]).bind(4, keySql[k]).run();
            sqlite3_reset(x.handle());
        }
    }
    storeSegment(core_->db, id, ix.phys);
    if (!ix.locality.empty()) addIndexPartitions(ix, id, t.objId, ts, names);
}

// A LOCAL index has one partition per partition of its table, named after it unless named here;
// a GLOBAL PARTITION BY index has partitions of its own. The rows stay in the one SQLite index.
void SessionImpl::addIndexPartitions(const ast::CreateIndex& ix, int indexId, int tableId,
                                     int ts, const std::vector<std::string>& names) {
    if (ix.locality == "GLOBAL" && !ix.partitioning) return; // an ordinary index
    const bool tsGiven = !ix.tablespace.empty();
    std::string tableType;
    {
        Stmt g(core_->db, "SELECT partitioning FROM orv_seg WHERE obj=?");
        g.bind(1, tableId);
        if (g.step() && !g.isNull(0)) tableType = g.text(0);
    }
    int pos = 0;
    auto add = [&](std::string name, const std::optional<std::string>& high, int pts,
                   const ast::Physical& phys, int offset) {
        const int pid = catalog_->nextObjectId();
        if (name.empty()) name = "SYS_P" + std::to_string(pid);
        Stmt dup(core_->db, "SELECT 1 FROM orv_ipart WHERE obj=? AND name=?");
        dup.bind(1, indexId).bind(2, name);
        if (dup.step()) throw OraError(14013, "duplicate partition name", offset);
        Stmt ins(core_->db,
                 "INSERT INTO orv_ipart(id, obj, pos, name, high_value, ts) VALUES(?,?,?,?,?,?)");
        ins.bind(1, pid).bind(2, indexId).bind(3, ++pos).bind(4, name);
        if (high)
            ins.bind(5, *high);
        else
            ins.bindNull(5);
        ins.bind(6, pts).run();
        storeSegment(core_->db, pid, phys);
    };
    std::string type;
    if (ix.locality == "LOCAL") {
        if (tableType.empty())
            throw OraError(14016,
                           "underlying table of a LOCAL partitioned index must be partitioned",
                           ix.localityOffset);
        struct Part {
            std::string name;
            std::optional<std::string> high;
            int ts;
        };
        std::vector<Part> parts;
        {
            Stmt p(core_->db, "SELECT name, high_value, ts FROM orv_part WHERE obj=? ORDER BY pos");
            p.bind(1, tableId);
            while (p.step())
                parts.push_back({p.text(0),
                                 p.isNull(1) ? std::nullopt : std::optional<std::string>(p.text(1)),
                                 p.isNull(2) ? ts : int(p.integer(2))});
        }
        if (!ix.localPartitions.empty() && ix.localPartitions.size() != parts.size())
            throw OraError(14024,
                           "number of partitions of LOCAL index must equal that of the "
                           "underlying table",
                           ix.localityOffset);
        for (size_t i = 0; i < parts.size(); ++i) {
            const ast::PartitionDef* d =
                ix.localPartitions.empty() ? nullptr : &ix.localPartitions[i];
            int pts = tsGiven ? ts : parts[i].ts;
            if (d && !d->phys.tablespace.empty())
                pts = tablespaceOf(d->phys.tablespace, d->phys.tablespaceOffset);
            add(d && !d->name.empty() ? d->name : parts[i].name, parts[i].high, pts,
                d ? d->phys : ast::Physical(), d ? d->offset : ix.localityOffset);
        }
        type = tableType;
    } else {
        const auto& p = *ix.partitioning;
        type = p.type;
        // the partitioning key must lead the index's columns
        for (size_t i = 0; i < p.columns.size(); ++i)
            if (i >= names.size() || p.columns[i] != names[i])
                throw OraError(14038, "GLOBAL partitioned index must be prefixed",
                               p.columnOffsets[i]);
        std::vector<std::string> prev;
        for (const auto& d : p.partitions) {
            if (type == "RANGE") {
                if (d.bounds.size() > p.columns.size())
                    throw OraError(14017, "partition bound list contains too many elements",
                                   d.offset);
                if (d.bounds.size() < p.columns.size())
                    throw OraError(14018, "partition bound list contains too few elements",
                                   d.offset);
                if (!prev.empty() && compareBounds(d.bounds, prev) <= 0)
                    throw OraError(14037, "partition bound of partition \"" + d.name +
                                              "\" is too high",
                                   d.offset);
                prev = d.bounds;
            }
            int pts = ts;
            if (!d.phys.tablespace.empty())
                pts = tablespaceOf(d.phys.tablespace, d.phys.tablespaceOffset);
            add(d.name,
                type == "RANGE" ? std::optional<std::string>(d.highValue) : std::nullopt, pts,
                d.phys, d.offset);
        }
        // a global range index covers every key: its last bound is MAXVALUE throughout
        if (type == "RANGE")
            for (const auto& b : prev)
                if (!isMaxValue(b))
                    throw OraError(14021, "MAXVALUE must be specified for all columns",
                                   p.partitions.back().offset);
        Stmt k(core_->db, "INSERT INTO orv_ipartkey(obj, pos, name) VALUES(?,?,?)");
        for (size_t i = 0; i < p.columns.size(); ++i) {
            k.bind(1, indexId).bind(2, int(i) + 1).bind(3, p.columns[i]).run();
            sqlite3_reset(k.handle());
        }
    }
    Stmt pi(core_->db, "INSERT INTO orv_pindex(obj, locality, type, def_ts) VALUES(?,?,?,?)");
    pi.bind(1, indexId).bind(2, ix.locality).bind(3, type);
    if (tsGiven)
        pi.bind(4, ts);
    else
        pi.bindNull(4);
    pi.run();
}

// The LOCAL indexes of a table follow its partitions: a partition added at the end, or one
// dropped at a position.
void SessionImpl::followLocalIndexes(int tableId, int droppedPos) {
    std::vector<std::pair<int, std::optional<int>>> locals; // index, default tablespace
    {
        Stmt l(core_->db, "SELECT i.obj, p.def_ts FROM orv_ind i JOIN orv_pindex p ON p.obj = "
                          "i.obj WHERE i.tab = ? AND p.locality = 'LOCAL'");
        l.bind(1, tableId);
        while (l.step())
            locals.emplace_back(int(l.integer(0)), l.isNull(1) ? std::nullopt
                                                               : std::optional<int>(l.integer(1)));
    }
    for (const auto& [index, defTs] : locals) {
        const std::string idx = std::to_string(index);
        if (droppedPos > 0) {
            exec(core_->db, "DELETE FROM orv_seg WHERE obj IN (SELECT id FROM orv_ipart WHERE obj "
                            "= " + idx + " AND pos = " + std::to_string(droppedPos) + ")");
            exec(core_->db, "DELETE FROM orv_ipart WHERE obj = " + idx +
                                " AND pos = " + std::to_string(droppedPos));
            exec(core_->db, "UPDATE orv_ipart SET pos = pos - 1 WHERE obj = " + idx +
                                " AND pos > " + std::to_string(droppedPos));
            continue;
        }
        Stmt last(core_->db, "SELECT name, high_value, ts, pos FROM orv_part WHERE obj = ? ORDER "
                             "BY pos DESC LIMIT 1");
        last.bind(1, tableId);
        if (!last.step()) continue;
        const int pid = catalog_->nextObjectId();
        std::string name = last.text(0);
        {
            Stmt dup(core_->db, "SELECT 1 FROM orv_ipart WHERE obj=? AND name=?");
            dup.bind(1, index).bind(2, name);
            if (dup.step()) name = "SYS_P" + std::to_string(pid);
        }
        Stmt ins(core_->db,
                 "INSERT INTO orv_ipart(id, obj, pos, name, high_value, ts) VALUES(?,?,?,?,?,?)");
        ins.bind(1, pid).bind(2, index).bind(3, last.integer(3)).bind(4, name);
        if (last.isNull(1))
            ins.bindNull(5);
        else
            ins.bind(5, last.text(1));
        ins.bind(6, defTs ? *defTs : last.integer(2)).run();
    }
}

void SessionImpl::ddlDropIndex(const ast::Statement& st) {
    int ownerId = state_.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = catalog_->findUser(st.object.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1418, "specified index does not exist", st.object.offset());
        ownerId = u->id;
    }
    auto id = catalog_->findIndex(ownerId, st.object.last());
    if (!id) throw OraError(1418, "specified index does not exist", st.object.offset());
    if (ownerId != state_.userId && !state_.has("DROP ANY INDEX"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    std::string storage;
    {
        Stmt s(
            core_->db,
            "SELECT i.con, o.storage FROM orv_ind i JOIN orv_obj o ON o.id = i.obj WHERE i.obj=?");
        s.bind(1, *id);
        if (!s.step()) throw OraError(1418, "specified index does not exist", st.object.offset());
        if (!s.isNull(0))
            throw OraError(2429, "cannot drop index used for enforcement of unique/primary key",
                           st.object.offset());
        storage = s.text(1);
    }
    if (!storage.empty()) exec(core_->db, "DROP INDEX IF EXISTS " + quoteIdent(storage));
    catalog_->forgetObject(*id);
}

void SessionImpl::ddlCreateView(const ast::CreateView& v) {
    const int off = v.name.offset();
    int ownerId = state_.schemaId;
    std::string owner = state_.schema;
    if (v.name.parts.size() == 2) {
        auto u = catalog_->findUser(v.name.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + v.name.parts[0] + "' does not exist", off);
        ownerId = u->id;
        owner = u->name;
    }
    if (ownerId == state_.userId) {
        if (!state_.has("CREATE VIEW") && !state_.has("CREATE ANY VIEW"))
            throw OraError(1031, "insufficient privileges", off);
    } else if (!state_.has("CREATE ANY VIEW")) {
        throw OraError(1031, "insufficient privileges", off);
    }
    const std::string& name = v.name.last();
    auto existing = catalog_->findObject(ownerId, name);
    if (existing && !(existing->type == "VIEW" && v.orReplace))
        throw OraError(955, "name is already used by an existing object", off);
    // the query is checked with the owner's rights
    SessionState definer = definerState(ownerId, owner);
    std::vector<ColumnRow> cols;
    std::vector<ObjectReference> refs;
    std::string status = "VALID";
    try {
        Compiler comp(definer, *ddlText_);
        Compiled c = comp.select(*v.select);
        if (!comp.binds().empty())
            throw OraError(1027, "bind variables not allowed for data definition operations", off);
        cols = viewColumns(c, v.columns, *v.select, off);
        refs = comp.references();
    } catch (const OraError&) {
        if (!v.force) throw;
        status = "INVALID";
        cols.clear();
    }
    const std::string now = dateToStorage(nowLocal());
    int id;
    if (existing) {
        id = existing->id;
        for (const char* q :
             {"DELETE FROM orv_col WHERE obj=?", "DELETE FROM orv_view WHERE obj=?",
              "DELETE FROM orv_constate WHERE con IN (SELECT id FROM orv_con WHERE obj=?1)",
              "DELETE FROM orv_con WHERE obj=?"}) {
            Stmt d(core_->db, q);
            d.bind(1, id).run();
        }
        Stmt u(core_->db, "UPDATE orv_obj SET last_ddl=?, status=? WHERE id=?");
        u.bind(1, now).bind(2, status).bind(3, id).run();
    } else {
        id = catalog_->nextObjectId();
        Stmt o(core_->db,
               "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status)"
               " VALUES(?,?,?,'VIEW',1,?,?,?)");
        o.bind(1, id)
            .bind(2, ownerId)
            .bind(3, name)
            .bind(4, now)
            .bind(5, now)
            .bind(6, status)
            .run();
    }
    Stmt t(core_->db, "INSERT INTO orv_view(obj,text,read_only,col_names) VALUES(?,?,?,?)");
    t.bind(1, id).bind(2, v.selectSql).bind(3, v.readOnly ? 1 : 0);
    if (v.columns.empty())
        t.bindNull(4);
    else
        t.bind(4, joinCols(v.columns));
    t.run();
    insertViewColumns(id, cols);
    // WITH READ ONLY and WITH CHECK OPTION are constraints of the view
    if (v.readOnly || v.checkOption) {
        const int conId = catalog_->nextConstraintId();
        std::string conName = v.constraintName;
        if (conName.empty()) {
            char b[32];
            std::snprintf(b, sizeof b, "SYS_C%07d", conId);
            conName = b;
        }
        Stmt chk(core_->db, "SELECT 1 FROM orv_con WHERE owner=? AND name=?");
        chk.bind(1, ownerId).bind(2, conName);
        if (chk.step()) throw OraError(2264, "name already used by an existing constraint", off);
        Stmt k(core_->db,
               "INSERT INTO orv_con(id,owner,name,obj,type,generated) VALUES(?,?,?,?,?,?)");
        k.bind(1, conId).bind(2, ownerId).bind(3, conName).bind(4, id);
        k.bind(5, std::string(v.readOnly ? "O" : "V"));
        k.bind(6, std::string(v.constraintName.empty() ? "GENERATED NAME" : "USER NAME")).run();
    }
    recordDependencies(id, refs);
    if (existing) invalidateDependants(id);
}

void SessionImpl::insertViewColumns(int id, const std::vector<ColumnRow>& cols) {
    Stmt c(core_->db, "INSERT INTO orv_col(obj,col,name,type,length,precision,scale,nullable) "
                      "VALUES(?,?,?,?,?,?,?,?)");
    for (const auto& col : cols) {
        c.bind(1, id).bind(2, col.colNo).bind(3, col.name).bind(4, col.type).bind(5, col.length);
        if (col.hasPrecision)
            c.bind(6, col.precision);
        else
            c.bindNull(6);
        if (col.type == "NUMBER" && !col.hasPrecision && col.scale == 0 && !col.hasScale)
            c.bindNull(7);
        else
            c.bind(7, col.scale);
        c.bind(8, col.nullable ? 1 : 0).run();
        sqlite3_reset(c.handle());
        sqlite3_clear_bindings(c.handle());
    }
}

void SessionImpl::recordDependencies(int objId, const std::vector<ObjectReference>& refs) {
    Stmt d(core_->db, "DELETE FROM orv_dep WHERE obj=?");
    d.bind(1, objId).run();
    Stmt ins(core_->db, "INSERT OR IGNORE INTO orv_dep(obj,ref_obj,ref_owner,ref_name,ref_type) "
                        "VALUES(?,?,?,?,?)");
    for (const auto& r : refs) {
        if (r.objId == objId) continue;
        ins.bind(1, objId);
        if (r.objId >= 0)
            ins.bind(2, r.objId);
        else
            ins.bindNull(2);
        ins.bind(3, r.owner).bind(4, r.name).bind(5, r.type).run();
        sqlite3_reset(ins.handle());
        sqlite3_clear_bindings(ins.handle());
    }
}

void SessionImpl::recordCodeDependencies(int objId, int ownerId, const std::string& source) {
    // the code is not compiled: the names in its text that are objects of the owner's schema
    // (or OWNER.NAME) are what it depends on
    std::vector<Token> toks;
    try {
        toks = tokenize(source);
    } catch (const OraError&) {
        return;
    }
    std::vector<ObjectReference> refs;
    auto add = [&](const ObjectRow& o) {
        if (o.type == "TABLE" || o.type == "VIEW" || o.type == "SEQUENCE" ||
            o.type == "PROCEDURE" || o.type == "FUNCTION" || o.type == "PACKAGE")
            refs.push_back({o.id, o.owner, o.name, o.type});
    };
    for (size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind != Tok::Ident) continue;
        if (i > 0 && toks[i - 1].kind == Tok::Op && toks[i - 1].text == ".") continue;
        const bool qualified = i + 2 < toks.size() && toks[i + 1].kind == Tok::Op &&
                               toks[i + 1].text == "." && toks[i + 2].kind == Tok::Ident;
        if (qualified) {
            if (auto u = catalog_->findUser(toks[i].text); u && u->type == 1)
                if (auto o = catalog_->findObject(u->id, toks[i + 2].text)) {
                    add(*o);
                    continue;
                }
        }
        if (auto o = catalog_->findObject(ownerId, toks[i].text))
            add(*o);
        else if (toks[i].text == "DBMS_OUTPUT")
            refs.push_back({-1, "SYS", "DBMS_OUTPUT", "PACKAGE"});
        else if (toks[i].text == "DUAL")
            refs.push_back({-1, "SYS", "DUAL", "TABLE"});
    }
    recordDependencies(objId, refs);
}

void SessionImpl::invalidateDependants(int objId) {
    Stmt u(core_->db,
           "WITH RECURSIVE d(id) AS (SELECT obj FROM orv_dep WHERE ref_obj = ?1 UNION SELECT "
           "x.obj FROM orv_dep x JOIN d ON x.ref_obj = d.id) UPDATE orv_obj SET status = "
           "'INVALID' WHERE id IN (SELECT id FROM d) AND id <> ?1 AND status <> 'INVALID'");
    u.bind(1, objId).run();
}

std::optional<int> SessionImpl::namedObject(const ast::Name& n) {
    if (n.parts.empty()) return std::nullopt;
    int ownerId = state_.schemaId;
    if (n.parts.size() == 2) {
        auto u = catalog_->findUser(n.parts[0]);
        if (!u) return std::nullopt;
        ownerId = u->id;
    }
    auto o = catalog_->findObject(ownerId, n.last());
    if (!o) return std::nullopt;
    return o->id;
}

bool SessionImpl::compileView(int objId, bool touch) {
    int ownerId = 0;
    std::string owner, text, names;
    {
        Stmt s(core_->db, "SELECT o.owner, u.name, w.text, w.col_names FROM orv_obj o JOIN "
                          "orv_view w ON w.obj = o.id JOIN orv_user u ON u.id = o.owner WHERE "
                          "o.id = ?");
        s.bind(1, objId);
        if (!s.step()) return false;
        ownerId = int(s.integer(0));
        owner = s.text(1);
        text = s.text(2);
        names = s.isNull(3) ? "" : s.text(3);
    }
    std::vector<std::string> list;
    for (size_t p = 0; !names.empty();) {
        size_t d = names.find(',', p);
        list.push_back(names.substr(p, d == std::string::npos ? std::string::npos : d - p));
        if (d == std::string::npos) break;
        p = d + 1;
    }
    std::string status = "VALID";
    try {
        auto parsed = parseStatement(text);
        if (parsed.kind != ast::StmtKind::Select || !parsed.select) throw OraError(900, "");
        SessionState definer = definerState(ownerId, owner);
        Compiler comp(definer, text);
        Compiled c = comp.select(*parsed.select);
        if (!comp.binds().empty()) throw OraError(1027, "");
        auto cols = viewColumns(c, list, *parsed.select, 0);
        Stmt d(core_->db, "DELETE FROM orv_col WHERE obj=?");
        d.bind(1, objId).run();
        insertViewColumns(objId, cols);
        recordDependencies(objId, comp.references());
    } catch (const OraError&) {
        status = "INVALID";
    }
    Stmt u(core_->db, "UPDATE orv_obj SET status=?1, last_ddl=CASE WHEN ?2 THEN ?3 ELSE "
                      "last_ddl END WHERE id=?4");
    u.bind(1, status).bind(2, touch ? 1 : 0).bind(3, dateToStorage(nowLocal())).bind(4, objId);
    u.run();
    return status == "VALID";
}

void SessionImpl::revalidateOnUse(const std::vector<int>& views) {
    const bool own = !inTxn_;
    if (own) {
        // a query never waits for another session's write lock to tidy a status
        core_->noWait = true;
        int rc = sqlite3_exec(core_->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        core_->noWait = false;
        if (rc != SQLITE_OK) return;
        inTxn_ = true;
    }
    try {
        exec(core_->db, "SAVEPOINT orv_revalidate");
        for (int id : views)
            compileView(id, false);
        exec(core_->db, "RELEASE orv_revalidate");
    } catch (const OraError&) {
        sqlite3_exec(core_->db, "ROLLBACK TO orv_revalidate; RELEASE orv_revalidate", nullptr,
                     nullptr, nullptr);
    }
    if (own) {
        if (sqlite3_exec(core_->db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(core_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        inTxn_ = false;
    }
}

void SessionImpl::ddlCreateSequence(const ast::CreateSequence& q) {
    const int off = q.name.offset();
    int ownerId = state_.schemaId;
    if (q.name.parts.size() == 2) {
        auto u = catalog_->findUser(q.name.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + q.name.parts[0] + "' does not exist", off);
        ownerId = u->id;
    }
    if (ownerId == state_.userId) {
        if (!state_.has("CREATE SEQUENCE") && !state_.has("CREATE ANY SEQUENCE"))
            throw OraError(1031, "insufficient privileges", off);
    } else if (!state_.has("CREATE ANY SEQUENCE")) {
        throw OraError(1031, "insufficient privileges", off);
    }
    if (catalog_->findObject(ownerId, q.name.last()))
        throw OraError(955, "name is already used by an existing object", off);
    const long long big = 9223372036854775806LL;
    long long mn = q.minValue.value_or(q.increment > 0 ? 1 : -big);
    long long mx = q.maxValue.value_or(q.increment > 0 ? big : -1);
    if (mn >= mx) throw OraError(4004, "MINVALUE must be less than MAXVALUE", off);
    long long start = q.start.value_or(q.increment > 0 ? mn : mx);
    if (start < mn) throw OraError(4006, "START WITH cannot be less than MINVALUE", off);
    if (start > mx) throw OraError(4008, "START WITH cannot be more than MAXVALUE", off);
    if (q.cache == 1 || q.cache < 0)
        throw OraError(4010, "the number of values to CACHE must be greater than 1", off);
    const int id = catalog_->nextObjectId();
    const std::string now = dateToStorage(nowLocal());
    Stmt o(core_->db, "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status)"
                      " VALUES(?,?,?,'SEQUENCE',1,?,?,'VALID')");
    o.bind(1, id).bind(2, ownerId).bind(3, q.name.last()).bind(4, now).bind(5, now).run();
    Stmt r(core_->db,
           "INSERT INTO orv_seq(obj,min_value,max_value,increment,cycle,ord,cache,next_value)"
           " VALUES(?,?,?,?,?,?,?,?)");
    r.bind(1, id).bind(2, mn).bind(3, mx).bind(4, q.increment).bind(5, q.cycle ? 1 : 0);
    r.bind(6, q.order ? 1 : 0).bind(7, q.cache).bind(8, start).run();
}

// A synonym is an orv_obj row in the tables' namespace (owner PUBLIC for public ones) and its
// target in orv_syn; the target need not exist yet, as on the server.
void SessionImpl::ddlCreateSynonym(const ast::Statement& st) {
    const int off = st.object.offset();
    int ownerId = st.publicSynonym ? kPublicId : state_.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = catalog_->findUser(st.object.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + st.object.parts[0] + "' does not exist", off);
        ownerId = u->id;
    }
    if (st.publicSynonym) {
        if (!state_.has("CREATE PUBLIC SYNONYM"))
            throw OraError(1031, "insufficient privileges", off);
    } else if (!((ownerId == state_.userId && state_.has("CREATE SYNONYM")) ||
                 state_.has("CREATE ANY SYNONYM"))) {
        throw OraError(1031, "insufficient privileges", off);
    }
    std::string tableOwner = state_.schema;
    if (st.synonymFor.parts.size() == 2) tableOwner = st.synonymFor.parts[0];
    const std::string& tableName = st.synonymFor.last();
    const std::string& name = st.object.last();
    const std::string ownerName = st.object.parts.size() == 2 ? st.object.parts[0] : state_.schema;
    if (!st.publicSynonym && tableOwner == ownerName && tableName == name)
        throw OraError(1471, "cannot create a synonym with same name as object", off);
    auto existing = catalog_->findObject(ownerId, name);
    if (existing && (existing->type != "SYNONYM" || !st.orReplace))
        throw OraError(955, "name is already used by an existing object", off);
    const std::string now = dateToStorage(nowLocal());
    int id;
    if (existing) {
        id = existing->id;
        Stmt u(core_->db, "UPDATE orv_obj SET last_ddl=?, status='VALID' WHERE id=?");
        u.bind(1, now).bind(2, id).run();
        Stmt d(core_->db, "DELETE FROM orv_syn WHERE obj=?");
        d.bind(1, id).run();
    } else {
        id = catalog_->nextObjectId();
        Stmt o(core_->db,
               "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status)"
               " VALUES(?,?,?,'SYNONYM',1,?,?,'VALID')");
        o.bind(1, id).bind(2, ownerId).bind(3, name).bind(4, now).bind(5, now).run();
    }
    Stmt y(core_->db, "INSERT INTO orv_syn(obj,table_owner,table_name) VALUES(?,?,?)");
    y.bind(1, id).bind(2, tableOwner).bind(3, tableName).run();
}

void SessionImpl::ddlDropSynonym(const ast::Statement& st) {
    const int off = st.object.offset();
    int ownerId = st.publicSynonym ? kPublicId : state_.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = catalog_->findUser(st.object.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1434, "private synonym to be dropped does not exist", off);
        ownerId = u->id;
    }
    auto syn = catalog_->findObject(ownerId, st.object.last());
    if (!syn || syn->type != "SYNONYM") {
        if (st.publicSynonym)
            throw OraError(1432, "public synonym to be dropped does not exist", off);
        throw OraError(1434, "private synonym to be dropped does not exist", off);
    }
    if (st.publicSynonym) {
        if (!state_.has("DROP PUBLIC SYNONYM"))
            throw OraError(1031, "insufficient privileges", off);
    } else if (ownerId != state_.userId && !state_.has("DROP ANY SYNONYM")) {
        throw OraError(1031, "insufficient privileges", off);
    }
    catalog_->forgetObject(syn->id);
}

void SessionImpl::ddlComment(const ast::Statement& st) {
    ast::Name table = st.object;
    std::string column;
    int colOffset = -1;
    if (st.commentOnColumn) {
        column = table.parts.back();
        colOffset = table.offsets.back();
        table.parts.pop_back();
        table.offsets.pop_back();
    }
    Compiler comp(state_, "");
    ResolvedTable t = comp.resolveTable(table, TableAccess::Select);
    if (t.dictionary) throw OraError(1031, "insufficient privileges", table.offset());
    if (t.ownerId != state_.userId && !state_.has("COMMENT ANY TABLE"))
        throw OraError(1031, "insufficient privileges", table.offset());
    if (st.commentOnColumn) {
        bool found = false;
        for (const auto& c : t.columns)
            if (c.name == column) found = true;
        if (!found) throw OraError(904, "\"" + column + "\": invalid identifier", colOffset);
    }
    if (st.commentText.empty()) { // '' is NULL: the comment goes
        Stmt d(core_->db, "DELETE FROM orv_comment WHERE obj=? AND col=?");
        d.bind(1, t.objId).bind(2, column).run();
        return;
    }
    Stmt u(core_->db, "INSERT INTO orv_comment(obj, col, text) VALUES(?,?,?) ON CONFLICT(obj, col) "
                      "DO UPDATE SET text = excluded.text");
    u.bind(1, t.objId).bind(2, column).bind(3, st.commentText).run();
}

void SessionImpl::ddlDropSequence(const ast::Statement& st) {
    int ownerId = state_.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = catalog_->findUser(st.object.parts[0]);
        if (!u || u->type != 1) throw OraError(2289, "sequence does not exist", st.object.offset());
        ownerId = u->id;
    }
    auto seq = catalog_->findSequence(ownerId, st.object.last());
    if (!seq) throw OraError(2289, "sequence does not exist", st.object.offset());
    if (ownerId != state_.userId && !state_.has("DROP ANY SEQUENCE"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    catalog_->forgetObject(seq->id);
}

namespace {

int codeNamespace(const std::string& type) {
    if (type == "PACKAGE BODY") return 2;
    if (type == "TRIGGER") return 3;
    return 1;
}


std::optional<CodeObject> findCode(sqlite3* db, int ownerId, const std::string& name, int ns) {
    Stmt s(db, "SELECT id, type, status FROM orv_obj WHERE owner=? AND name=? AND namespace=?");
    s.bind(1, ownerId).bind(2, name).bind(3, ns);
    if (!s.step()) return {};
    return CodeObject{int(s.integer(0)), s.text(1), s.text(2)};
}

} // namespace

int SessionImpl::codeOwner(const ast::Name& n, int code, const std::string& text) {
    if (n.parts.size() < 2) return state_.schemaId;
    auto u = catalog_->findUser(n.parts[0]);
    if (!u || u->type != 1) throw OraError(code, text, n.offset());
    return u->id;
}

void SessionImpl::ddlCreateCode(const ast::StoredCode& c) {
    const int off = c.name.offset();
    const bool trigger = c.type == "TRIGGER";
    const int ownerId =
        codeOwner(c.name, 1918,
                  "user '" + (c.name.parts.size() > 1 ? c.name.parts[0] : "") + "' does not exist");
    const std::string& name = c.name.last();
    const int ns = codeNamespace(c.type);
    std::string status = "VALID";
    std::optional<ObjectRow> base;
    if (trigger) {
        if (c.baseType == "TABLE") {
            int tabOwner = ownerId;
            if (c.table.parts.size() == 2) {
                auto u = catalog_->findUser(c.table.parts[0]);
                if (!u || u->type != 1)
                    throw OraError(942, "table or view does not exist", c.table.offset());
                tabOwner = u->id;
            }
            base = catalog_->findObject(tabOwner, c.table.last());
            if (!base || (base->type != "TABLE" && base->type != "VIEW"))
                throw OraError(942, "table or view does not exist", c.table.offset());
            if (base->type == "VIEW" && c.triggerType != "INSTEAD OF")
                throw OraError(25001, "cannot create this trigger type on views", off);
            if (base->type == "TABLE" && c.triggerType == "INSTEAD OF")
                throw OraError(25002, "cannot create INSTEAD OF triggers on tables", off);
            const bool own = ownerId == state_.userId && tabOwner == state_.userId;
            if (!(own && state_.has("CREATE TRIGGER")) && !state_.has("CREATE ANY TRIGGER"))
                throw OraError(1031, "insufficient privileges", off);
        } else if (c.baseType == "DATABASE") {
            if (!state_.has("ADMINISTER DATABASE TRIGGER"))
                throw OraError(1031, "insufficient privileges", off);
        } else if (!((ownerId == state_.userId && state_.has("CREATE TRIGGER")) ||
                     state_.has("CREATE ANY TRIGGER"))) {
            throw OraError(1031, "insufficient privileges", off);
        }
    } else {
        if (!((ownerId == state_.userId && state_.has("CREATE PROCEDURE")) ||
              state_.has("CREATE ANY PROCEDURE")))
            throw OraError(1031, "insufficient privileges", off);
        if (c.type == "PACKAGE BODY") {
            auto spec = findCode(core_->db, ownerId, name, 1);
            if (!spec || spec->type != "PACKAGE") status = "INVALID"; // a body needs its package
        }
    }
    std::optional<CodeObject> existing = findCode(core_->db, ownerId, name, ns);
    if (existing && (!c.orReplace || existing->type != c.type))
        throw OraError(955, "name is already used by an existing object", off);
    const std::string now = dateToStorage(nowLocal());
    int id;
    if (existing) {
        id = existing->id;
        for (const char* q :
             {"DELETE FROM orv_source WHERE obj=?", "DELETE FROM orv_trigger WHERE obj=?",
              "DELETE FROM orv_arg WHERE obj=?"}) {
            Stmt d(core_->db, q);
            d.bind(1, id).run();
        }
        Stmt u(core_->db, "UPDATE orv_obj SET last_ddl=?, status=? WHERE id=?");
        u.bind(1, now).bind(2, status).bind(3, id).run();
    } else {
        id = catalog_->nextObjectId();
        Stmt o(core_->db,
               "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status)"
               " VALUES(?,?,?,?,?,?,?,?)");
        o.bind(1, id).bind(2, ownerId).bind(3, name).bind(4, c.type).bind(5, ns);
        o.bind(6, now).bind(7, now).bind(8, status).run();
    }
    // a package's body was compiled against the specification being replaced
    if (existing && c.type == "PACKAGE") {
        Stmt u(core_->db, "UPDATE orv_obj SET status='INVALID' WHERE owner=? AND name=? AND "
                          "namespace=2");
        u.bind(1, ownerId).bind(2, name).run();
    } else if (c.type == "PACKAGE") {
        Stmt u(core_->db, "UPDATE orv_obj SET status='VALID' WHERE owner=? AND name=? AND "
                          "namespace=2");
        u.bind(1, ownerId).bind(2, name).run();
    }
    Stmt line(core_->db, "INSERT INTO orv_source(obj,line,text) VALUES(?,?,?)");
    int no = 0;
    size_t b = 0;
    while (b < c.source.size()) {
        size_t e = c.source.find('\n', b);
        if (e == std::string::npos) e = c.source.size();
        std::string t = c.source.substr(b, e - b);
        if (!t.empty() && t.back() == '\r') t.pop_back();
        line.bind(1, id).bind(2, ++no).bind(3, t + "\n").run();
        sqlite3_reset(line.handle());
        b = e + 1;
    }
    if (c.type == "PROCEDURE" || c.type == "FUNCTION" || c.type == "PACKAGE") {
        Stmt a(core_->db, "INSERT INTO orv_arg(obj,seq,subprogram,overload,position,sequence,name,"
                          "data_type,in_out,pls_type,default_value) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
        int seq = 0;
        for (const auto& arg : codeArguments(c.type, c.source)) {
            a.bind(1, id).bind(2, ++seq).bind(3, arg.subprogram);
            auto opt = [&](int k, const std::optional<std::string>& v) {
                if (v)
                    a.bind(k, *v);
                else
                    a.bindNull(k);
            };
            if (arg.overload)
                a.bind(4, *arg.overload);
            else
                a.bindNull(4);
            a.bind(5, arg.position).bind(6, arg.sequence);
            opt(7, arg.name);
            opt(8, arg.dataType);
            a.bind(9, arg.inOut);
            opt(10, arg.plsType);
            opt(11, arg.defaultValue);
            a.run();
            sqlite3_reset(a.handle());
        }
    }
    if (trigger) {
        std::string cols;
        for (const auto& col : c.updateColumns)
            cols += (cols.empty() ? "" : ",") + col;
        Stmt t(core_->db,
               "INSERT INTO orv_trigger(obj,trigger_type,event,base_type,tab,update_cols,"
               "referencing,when_clause,status,description,action_type,body) "
               "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
        t.bind(1, id).bind(2, c.triggerType).bind(3, c.event);
        t.bind(4, base ? base->type : c.baseType);
        if (base)
            t.bind(5, base->id);
        else
            t.bindNull(5);
        if (cols.empty())
            t.bindNull(6);
        else
            t.bind(6, cols);
        t.bind(7, c.referencing);
        if (c.whenClause.empty())
            t.bindNull(8);
        else
            t.bind(8, c.whenClause);
        t.bind(9, std::string(c.enabled ? "ENABLED" : "DISABLED")).bind(10, c.description);
        t.bind(11, c.actionType).bind(12, c.body).run();
    }
    recordCodeDependencies(id, ownerId, c.source);
    if (existing && ns == 1) invalidateDependants(id);
}

// The stored unit a DROP or ALTER names, with its owner; the caller must own it or hold
// verb ANY TRIGGER / PROCEDURE.
std::pair<int, CodeObject> SessionImpl::existingCode(const ast::Statement& st, const char* verb) {
    const std::string& type = st.objectType;
    const int off = st.object.offset();
    const std::string missing = "object " + st.object.last() + " does not exist";
    const int ownerId = codeOwner(st.object, 4043, missing);
    auto obj = findCode(core_->db, ownerId, st.object.last(), codeNamespace(type));
    if (!obj || obj->type != type) {
        if (type == "TRIGGER")
            throw OraError(4080, "trigger '" + st.object.last() + "' does not exist", off);
        throw OraError(4043, missing, off);
    }
    const std::string any =
        std::string(verb) + (type == "TRIGGER" ? " ANY TRIGGER" : " ANY PROCEDURE");
    if (ownerId != state_.userId && !state_.has(any))
        throw OraError(1031, "insufficient privileges", off);
    return {ownerId, *obj};
}

void SessionImpl::ddlDropCode(const ast::Statement& st) {
    const std::string& type = st.objectType;
    const int off = st.object.offset();
    const auto [ownerId, obj] = existingCode(st, "DROP");
    if (type == "PACKAGE") {
        if (auto body = findCode(core_->db, ownerId, st.object.last(), 2))
            catalog_->forgetObject(body->id);
    }
    catalog_->forgetObject(obj.id);
}

void SessionImpl::ddlAlterCode(const ast::Statement& st) {
    const std::string& type = st.objectType;
    if (type == "VIEW") {
        // succeeds also when the view has errors: it stays INVALID then
        const int off = st.object.offset();
        auto id = namedObject(st.object);
        Stmt o(core_->db, "SELECT type, owner FROM orv_obj WHERE id = ?");
        o.bind(1, id ? *id : -1);
        if (!o.step() || o.text(0) != "VIEW")
            throw OraError(942, "table or view does not exist", off);
        if (int(o.integer(1)) != state_.userId && !state_.has("ALTER ANY TABLE"))
            throw OraError(1031, "insufficient privileges", off);
        compileView(*id, true);
        return;
    }
    const int off = st.object.offset();
    const auto [ownerId, obj] = existingCode(st, "ALTER");
    const std::string now = dateToStorage(nowLocal());
    if (st.alterAction == "COMPILE") {
        // nothing checks the code yet: a compile finds it valid unless a package body lost its
        // specification
        std::string status = "VALID";
        if (type == "PACKAGE BODY") {
            auto spec = findCode(core_->db, ownerId, st.object.last(), 1);
            if (!spec || spec->type != "PACKAGE") status = "INVALID";
        }
        Stmt u(core_->db, "UPDATE orv_obj SET status=?, last_ddl=? WHERE id=?");
        u.bind(1, status).bind(2, now).bind(3, obj.id).run();
        {
            Stmt src(core_->db, "SELECT group_concat(text, '') FROM (SELECT text FROM orv_source "
                                "WHERE obj = ? ORDER BY line)");
            src.bind(1, obj.id);
            if (src.step() && !src.isNull(0)) recordCodeDependencies(obj.id, ownerId, src.text(0));
        }
        if (type == "PACKAGE") {
            Stmt b(core_->db, "UPDATE orv_obj SET status='VALID', last_ddl=? WHERE owner=? AND "
                              "name=? AND namespace=2");
            b.bind(1, now).bind(2, ownerId).bind(3, st.object.last()).run();
        }
        return;
    }
    Stmt u(core_->db, "UPDATE orv_trigger SET status=? WHERE obj=?");
    u.bind(1, std::string(st.alterAction == "ENABLE" ? "ENABLED" : "DISABLED"))
        .bind(2, obj.id)
        .run();
    Stmt o(core_->db, "UPDATE orv_obj SET last_ddl=? WHERE id=?");
    o.bind(1, now).bind(2, obj.id).run();
}

void SessionImpl::revalidateViews() {
    // a view whose query no longer compiles against the changed tables becomes INVALID, also
    // when nothing recorded its dependencies (views made by earlier versions)
    std::vector<std::tuple<int, int, std::string, std::string, std::string>> views;
    {
        Stmt s(core_->db, "SELECT o.id, o.owner, u.name, w.text, o.status FROM orv_obj o JOIN "
                          "orv_view w ON w.obj = o.id JOIN orv_user u ON u.id = o.owner");
        while (s.step())
            views.emplace_back(int(s.integer(0)), int(s.integer(1)), s.text(2), s.text(3),
                               s.text(4));
    }
    for (const auto& [id, ownerId, owner, text, status] : views) {
        std::string now = "VALID";
        try {
            auto parsed = parseStatement(text);
            if (parsed.kind != ast::StmtKind::Select || !parsed.select) throw OraError(900, "");
            SessionState definer = definerState(ownerId, owner);
            Compiler comp(definer, text);
            comp.select(*parsed.select);
        } catch (const OraError&) {
            now = "INVALID";
        }
        if (now == status || now == "VALID") continue; // a compile or a use revalidates
        Stmt u(core_->db, "UPDATE orv_obj SET status=? WHERE id=?");
        u.bind(1, now).bind(2, id).run();
    }
}

void SessionImpl::ddlRename(int ownerId, const ObjectRow& obj, const std::string& newName,
                            int offset) {
    if (ownerId != state_.userId && !state_.has("ALTER ANY TABLE"))
        throw OraError(1031, "insufficient privileges", offset);
    if (catalog_->findObject(ownerId, newName))
        throw OraError(955, "name is already used by an existing object", offset);
    Stmt u(core_->db, "UPDATE orv_obj SET name=?, last_ddl=? WHERE id=?");
    u.bind(1, newName).bind(2, dateToStorage(nowLocal())).bind(3, obj.id).run();
}

void SessionImpl::ddlAlterTable(const ast::Statement& st) {
    const int off = st.object.offset();
    int ownerId = state_.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = catalog_->findUser(st.object.parts[0]);
        if (!u || u->type != 1) throw OraError(942, "table or view does not exist", off);
        ownerId = u->id;
    }
    auto obj = catalog_->findObject(ownerId, st.object.last());
    if (!obj || obj->type != "TABLE") throw OraError(942, "table or view does not exist", off);
    if (ownerId != state_.userId && !state_.has("ALTER ANY TABLE")) {
        auto privs = catalog_->objectPrivileges(obj->id, state_.ids);
        if (!privs.count("ALTER")) throw OraError(1031, "insufficient privileges", off);
    }
    const std::string now = dateToStorage(nowLocal());
    if (st.alterAction == "RENAME") {
        ddlRename(ownerId, *obj, st.newName, st.newNameOffset);
        return;
    }
    if (st.alterAction == "ENABLE ROW MOVEMENT" || st.alterAction == "DISABLE ROW MOVEMENT") {
        Stmt r(core_->db, st.alterAction[0] == 'E'
                              ? "INSERT OR IGNORE INTO orv_rowmove(obj) VALUES(?)"
                              : "DELETE FROM orv_rowmove WHERE obj=?");
        r.bind(1, obj->id).run();
        writePartitionTriggers(obj->id, obj->storage, obj->columns);
        return;
    }
    static const std::set<std::string> segmentActions = {
        "MOVE",           "ATTRIBUTES",     "ALLOCATE EXTENT",   "DEALLOCATE UNUSED",
        "ADD PARTITION",  "DROP PARTITION", "TRUNCATE PARTITION"};
    if (segmentActions.count(st.alterAction)) {
        ddlAlterSegment(st, *obj);
        Stmt u(core_->db, "UPDATE orv_obj SET last_ddl=? WHERE id=?");
        u.bind(1, now).bind(2, obj->id).run();
        return;
    }
    const std::string table = quoteIdent(obj->storage);
    if (st.alterAction == "ENABLE CONSTRAINT" || st.alterAction == "DISABLE CONSTRAINT") {
        ddlConstraintState(st, *obj);
    } else if (st.alterAction == "ADD CONSTRAINT") {
        ddlAddConstraints(st, *obj);
    } else if (st.alterAction == "DROP CONSTRAINT") {
        int conId = 0;
        {
            Stmt k(core_->db, "SELECT id FROM orv_con WHERE obj=? AND name=?");
            k.bind(1, obj->id).bind(2, st.newName);
            if (!k.step())
                throw OraError(2443, "Cannot drop constraint  - nonexistent constraint",
                               st.newNameOffset);
            conId = int(k.integer(0));
        }
        try {
            ddlDropKeyOrNotNull(st, *obj, constraintInfo(conId));
        } catch (OraError& e) {
            if (e.offset() < 0) throw OraError(e.code(), e.text(), st.newNameOffset);
            throw;
        }
    } else if (st.alterAction == "DROP COLUMN") {
        std::set<std::string> gone(st.dropColumns.begin(), st.dropColumns.end());
        if (gone.size() >= obj->columns.size())
            throw OraError(12983, "cannot drop all columns in a table", st.dropColumnOffsets[0]);
        gone.clear();
        for (size_t i = 0; i < st.dropColumns.size(); ++i) {
            const std::string& c = st.dropColumns[i];
            const int coff = st.dropColumnOffsets[i];
            bool known = false;
            for (const auto& col : obj->columns)
                if (col.name == c) known = true;
            if (!known) throw OraError(904, "\"" + c + "\": invalid identifier", coff);
            Stmt pk(core_->db, "SELECT 1 FROM orv_partkey WHERE obj=? AND name=?");
            pk.bind(1, obj->id).bind(2, c);
            if (pk.step()) throw OraError(12984, "cannot drop partitioning column", coff);
            Stmt k(core_->db, "SELECT count(*) FROM orv_ccol cc JOIN orv_con k ON k.id = cc.con "
                              "WHERE k.obj=? AND cc.name=? AND NOT (k.type='C' AND "
                              "k.search_condition LIKE '% IS NOT NULL')");
            k.bind(1, obj->id).bind(2, c);
            k.step();
            Stmt x(core_->db, "SELECT count(*) FROM orv_icol ic JOIN orv_ind i ON i.obj = ic.obj "
                              "WHERE i.tab=? AND ic.name=?");
            x.bind(1, obj->id).bind(2, c);
            x.step();
            // keys and indexes on the column are not dropped with it yet
            if (k.integer(0) > 0 || x.integer(0) > 0)
                throw OraError(3001, "unimplemented feature", coff);
            gone.insert(c);
        }
        for (const auto& c : gone) {
            exec(core_->db, "ALTER TABLE " + table + " DROP COLUMN " + quoteIdent(c));
            for (const char* q :
                 {"DELETE FROM orv_ccol WHERE name=?2 AND con IN (SELECT id FROM orv_con WHERE "
                  "obj=?1)",
                  "DELETE FROM orv_con WHERE obj=?1 AND type='C' AND search_condition = '\"' || "
                  "?2 || '\" IS NOT NULL'",
                  "DELETE FROM orv_comment WHERE obj=?1 AND col=?2",
                  "DELETE FROM orv_col WHERE obj=?1 AND name=?2"}) {
                Stmt d(core_->db, q);
                d.bind(1, obj->id).bind(2, c).run();
            }
        }
        // column numbers stay dense, in their old order
        exec(core_->db, "UPDATE orv_col SET col = -col WHERE obj = " + std::to_string(obj->id));
        exec(core_->db, "UPDATE orv_col SET col = (SELECT count(*) FROM orv_col c2 WHERE c2.obj "
                        "= orv_col.obj AND c2.col >= orv_col.col) WHERE obj = " +
                            std::to_string(obj->id));
    } else if (st.alterAction == "MODIFY") {
        for (const auto& c : st.createTable->columns) {
            const ColumnRow* old = nullptr;
            for (const auto& col : obj->columns)
                if (col.name == c.name) old = &col;
            if (!old) throw OraError(904, "\"" + c.name + "\": invalid identifier", c.offset);
            const std::string col = quoteIdent(c.name);
            auto count = [&](const std::string& where) {
                Stmt n(core_->db, "SELECT count(*) FROM " + table + " WHERE " + where);
                n.step();
                return n.integer(0);
            };
            if (c.hasDefault) {
                Stmt d(core_->db, "UPDATE orv_col SET default_sql=? WHERE obj=? AND name=?");
                if (c.defaultSql.empty())
                    d.bindNull(1);
                else
                    d.bind(1, c.defaultSql);
                d.bind(2, obj->id).bind(3, c.name).run();
            }
            if (c.nullability) ddlModifyNullability(c, *obj);
            if (c.type.empty()) continue;
            std::string type = c.type;
            if (type == "INTEGER" || type == "INT" || type == "SMALLINT") type = "NUMBER";
            const bool hasValues = count(col + " IS NOT NULL") > 0;
            if (affinity(type) != affinity(old->type) ||
                (type == "CHAR") != (old->type == "CHAR")) {
                if (hasValues)
                    throw OraError(1439, "column to be modified must be empty to change datatype",
                                   c.typeOffset);
                // the stored form of the column cannot change in place yet
                throw OraError(3001, "unimplemented feature", c.typeOffset);
            }
            int length = old->length, precision = old->precision, scale = old->scale;
            bool hasPrecision = old->hasPrecision, hasScale = old->hasScale;
            if (type == "NUMBER") {
                hasPrecision = c.hasPrecision && c.precision > 0;
                hasScale = c.hasScale;
                precision = c.precision;
                scale = c.scale;
                const bool narrower =
                    (hasPrecision && (!old->hasPrecision || precision < old->precision)) ||
                    scale < old->scale;
                if (narrower && hasValues)
                    throw OraError(1440,
                                   "column to be modified must be empty to decrease precision or "
                                   "scale",
                                   c.typeOffset);
            } else if (type == "VARCHAR2" || type == "NVARCHAR2" || type == "VARCHAR" ||
                       type == "RAW" || type == "CHAR") {
                length = c.length;
                if (type == "CHAR" && length != old->length && hasValues)
                    throw OraError(3001, "unimplemented feature", c.typeOffset); // re-padding
                if (length < old->length &&
                    count("length(CAST(" + col + " AS BLOB)) > " + std::to_string(length)) > 0)
                    throw OraError(1441,
                                   "cannot decrease column length because some value is too big",
                                   c.typeOffset);
            } else if (type != old->type) {
                if (hasValues)
                    throw OraError(1439, "column to be modified must be empty to change datatype",
                                   c.typeOffset);
            }
            if (type == "VARCHAR") type = "VARCHAR2";
            Stmt u(core_->db, "UPDATE orv_col SET type=?, length=?, precision=?, scale=? WHERE "
                              "obj=? AND name=?");
            u.bind(1, type).bind(2, length);
            if (hasPrecision)
                u.bind(3, precision);
            else
                u.bindNull(3);
            if (type == "NUMBER" && !hasPrecision && scale == 0 && !hasScale)
                u.bindNull(4);
            else
                u.bind(4, scale);
            u.bind(5, obj->id).bind(6, c.name).run();
        }
    } else if (st.alterAction == "ADD") {
        int colNo = int(obj->columns.size());
        for (const auto& c : st.createTable->columns) {
            // SQLite cannot add a NOT NULL column to a table in place
            if (c.notNull) throw OraError(3001, "unimplemented feature", c.offset);
            for (const auto& col : obj->columns)
                if (col.name == c.name)
                    throw OraError(1430, "column being added already exists in table", c.offset);
            if (colNo >= 1000)
                throw OraError(1792, "maximum number of columns in a table or view is 1000",
                               c.offset);
            // existing rows take the default, as the server fills them
            Value fill;
            if (!c.defaultSql.empty()) {
                auto q = prepare("SELECT " + c.defaultSql + " FROM DUAL");
                q->execute();
                if (q->fetch()) fill = q->value(0);
            }
            if (c.notNull && fill.isNull()) {
                Stmt n(core_->db, "SELECT EXISTS (SELECT 1 FROM " + table + ")");
                n.step();
                if (n.integer(0))
                    throw OraError(1758, "table must be empty to add mandatory (NOT NULL) column",
                                   c.offset);
            }
            std::string type = c.type;
            int length = c.length;
            if (type == "INTEGER" || type == "INT" || type == "SMALLINT") type = "NUMBER";
            if (type == "NUMBER" || type == "FLOAT")
                length = 22;
            else if (type == "DATE")
                length = 7;
            else if (type == "TIMESTAMP")
                length = 11;
            else if (type == "CLOB" || type == "BLOB" || type == "NCLOB")
                length = 4000;
            exec(core_->db, "ALTER TABLE " + table + " ADD COLUMN " + quoteIdent(c.name) + " " +
                                affinity(type));
            if (!fill.isNull()) {
                Stmt u(core_->db, "UPDATE " + table + " SET " + quoteIdent(c.name) + " = ?");
                if (auto* i = std::get_if<std::int64_t>(&fill.v))
                    u.bind(1, (long long)*i);
                else if (auto* d = std::get_if<double>(&fill.v))
                    sqlite3_bind_double(u.handle(), 1, *d);
                else if (auto* t = std::get_if<std::string>(&fill.v))
                    u.bind(1, *t);
                else if (auto* dt = std::get_if<DateTime>(&fill.v))
                    u.bind(1, dateToStorage(*dt));
                u.run();
            }
            ++colNo;
            Stmt ins(core_->db, "INSERT INTO orv_col(obj,col,name,type,length,precision,scale,"
                                "nullable,default_sql) VALUES(?,?,?,?,?,?,?,?,?)");
            ins.bind(1, obj->id).bind(2, colNo).bind(3, c.name).bind(4, type).bind(5, length);
            if (c.hasPrecision && c.precision > 0)
                ins.bind(6, c.precision);
            else
                ins.bindNull(6);
            if (type == "NUMBER" && !(c.hasPrecision && c.precision > 0) && c.scale == 0 &&
                !c.hasScale)
                ins.bindNull(7);
            else
                ins.bind(7, c.scale);
            ins.bind(8, c.notNull ? 0 : 1);
            if (c.defaultSql.empty())
                ins.bindNull(9);
            else
                ins.bind(9, c.defaultSql);
            ins.run();
        }
    }
    Stmt u(core_->db, "UPDATE orv_obj SET last_ddl=? WHERE id=?");
    u.bind(1, now).bind(2, obj->id).run();
}

void SessionImpl::deletePartitionRows(const ObjectRow& obj, int partId) {
    const std::string cond = partitionCondition(obj.id, partId);
    const std::string text =
        "DELETE FROM " + quoteIdent(obj.owner) + "." + quoteIdent(obj.name) + " WHERE " + cond;
    auto parsed = parseStatement(text);
    SessionState owner = definerState(obj.ownerId, obj.owner);
    Compiler c(owner, text);
    Compiled del = c.remove(*parsed.del);
    exec(core_->db, del.sql);
}

// ALTER TABLE clauses that change only the segment: attributes, tablespace, extents, partitions.
void SessionImpl::ddlAlterSegment(const ast::Statement& st, const ObjectRow& obj) {
    std::string partitioning, temporary;
    long long next = 0, initial = 0;
    {
        Stmt g(core_->db, "SELECT partitioning, temporary, next_extent, initial_extent FROM "
                          "orv_seg WHERE obj=?");
        g.bind(1, obj.id);
        if (g.step()) {
            partitioning = g.text(0);
            temporary = g.text(1);
            next = g.isNull(2) ? 0 : g.integer(2);
            initial = g.isNull(3) ? 0 : g.integer(3);
        }
    }
    const std::string& a = st.alterAction;
    const int off = st.object.offset();
    if (temporary == "Y" && a.find("PARTITION") == std::string::npos)
        throw OraError(14451, "unsupported feature with temporary table", off);
    if (a == "ADD PARTITION" || a == "DROP PARTITION" || a == "TRUNCATE PARTITION") {
        if (partitioning.empty()) throw OraError(14501, "object is not partitioned", off);
        if (a == "ADD PARTITION") {
            Stmt k(core_->db, "SELECT count(*) FROM orv_partkey WHERE obj=?");
            k.bind(1, obj.id);
            k.step();
            Stmt t(core_->db, "SELECT ts FROM orv_obj WHERE id=?");
            t.bind(1, obj.id);
            const int ts = t.step() && !t.isNull(0) ? int(t.integer(0)) : 4;
            addPartition(obj.id, partitioning, size_t(k.integer(0)), st.partitions.front(), ts,
                         true);
            writePartitionTriggers(obj.id, obj.storage, obj.columns);
            followLocalIndexes(obj.id, 0);
            return;
        }
        if (partitioning == "HASH" && a == "TRUNCATE PARTITION")
            throw OraError(3001, "unimplemented feature", st.newNameOffset);
        if (partitioning == "HASH")
            throw OraError(14255,
                           "table is not partitioned by Range, List, Composite Range or "
                           "Composite List method",
                           st.newNameOffset);
        Stmt p(core_->db, "SELECT id FROM orv_part WHERE obj=? AND name=?");
        p.bind(1, obj.id).bind(2, st.newName);
        if (!p.step()) throw OraError(2149, "Specified partition does not exist", st.newNameOffset);
        const int partId = int(p.integer(0));
        if (a == "TRUNCATE PARTITION") {
            deletePartitionRows(obj, partId);
            return;
        }
        Stmt n(core_->db, "SELECT count(*) FROM orv_part WHERE obj=?");
        n.bind(1, obj.id);
        n.step();
        if (n.integer(0) == 1)
            throw OraError(14083, "cannot drop the only partition of a partitioned table",
                           st.newNameOffset);
        // the partition's rows go with it, and the LOCAL index partitions at its place
        deletePartitionRows(obj, partId);
        {
            Stmt at(core_->db, "SELECT pos FROM orv_part WHERE id=?");
            at.bind(1, partId);
            if (at.step()) followLocalIndexes(obj.id, int(at.integer(0)));
        }
        for (const char* q :
             {"DELETE FROM orv_seg WHERE obj=?", "DELETE FROM orv_part WHERE id=?"}) {
            Stmt d(core_->db, q);
            d.bind(1, partId).run();
        }
        exec(core_->db, "UPDATE orv_part SET pos = -pos WHERE obj = " + std::to_string(obj.id));
        exec(core_->db, "UPDATE orv_part SET pos = (SELECT count(*) FROM orv_part p2 WHERE p2.obj "
                        "= orv_part.obj AND p2.pos >= orv_part.pos) WHERE obj = " +
                            std::to_string(obj.id));
        writePartitionTriggers(obj.id, obj.storage, obj.columns);
        return;
    }
    if (!partitioning.empty() &&
        (a == "MOVE" || a == "ALLOCATE EXTENT" || a == "DEALLOCATE UNUSED"))
        throw OraError(14511, "cannot perform operation on a partitioned object", off);
    if (a == "MOVE") {
        if (!st.phys.tablespace.empty()) {
            const int ts = tablespaceOf(st.phys.tablespace, st.phys.tablespaceOffset);
            Stmt u(core_->db, "UPDATE orv_obj SET ts=? WHERE id=?");
            u.bind(1, ts).bind(2, obj.id).run();
        }
        // a moved segment is rebuilt: no unused space is left over
        storeSegment(core_->db, obj.id, st.phys);
        exec(core_->db, "UPDATE orv_seg SET extra_bytes = 0 WHERE obj = " + std::to_string(obj.id));
    } else if (a == "ATTRIBUTES") {
        storeSegment(core_->db, obj.id, st.phys);
    } else if (a == "ALLOCATE EXTENT") {
        long long bytes = st.extentBytes;
        if (bytes == 0) bytes = next ? next : initial ? initial : 65536;
        ast::Physical none;
        storeSegment(core_->db, obj.id, none);
        allocateExtent(core_->db, obj.id, bytes);
    } else if (a == "DEALLOCATE UNUSED") {
        ast::Physical none;
        storeSegment(core_->db, obj.id, none);
        deallocateUnused(core_->db, obj.id, st.extentBytes);
    }
}

// ================================================================= constraints on and off
//
// Checks and foreign keys are clauses of the SQLite table definition, NOT NULL is part of the
// column's definition there, and keys are unique indexes named K<constraint id>. None of them
// changes how rows are stored, so switching one on or off edits the definition in place (or
// creates / drops the key's index).

SessionImpl::ConInfo SessionImpl::constraintInfo(int conId) {
    ConInfo k;
    Stmt q(core_->db,
           "SELECT k.id, k.name, k.type, k.search_condition, u.name, k.ref_con, x.status, "
           "x.validated FROM orv_con k JOIN orv_user u ON u.id = k.owner LEFT JOIN orv_constate "
           "x ON x.con = k.id WHERE k.id = ?");
    q.bind(1, conId);
    if (!q.step()) throw OraError(2443, "Cannot drop constraint  - nonexistent constraint");
    k.id = int(q.integer(0));
    k.name = q.text(1);
    k.type = q.text(2);
    k.cond = q.text(3);
    k.owner = q.text(4);
    k.refCon = q.isNull(5) ? 0 : int(q.integer(5));
    if (!q.isNull(6)) k.status = q.text(6);
    if (!q.isNull(7)) k.validated = q.text(7);
    Stmt c(core_->db, "SELECT name FROM orv_ccol WHERE con = ? ORDER BY pos");
    c.bind(1, conId);
    while (c.step())
        k.cols.push_back(c.text(0));
    return k;
}

void SessionImpl::setConstraintState(int conId, const std::string& status,
                                     const std::string& validated) {
    Stmt u(core_->db, "INSERT OR REPLACE INTO orv_constate(con, status, validated) VALUES(?,?,?)");
    u.bind(1, conId).bind(2, status).bind(3, validated).run();
}

namespace {
bool isNotNullCheck(const std::string& type, const std::string& cond,
                    const std::vector<std::string>& cols) {
    return type == "C" && cols.size() == 1 && cond == "\"" + cols[0] + "\" IS NOT NULL";
}

// The column's definition in a table's SQLite text with or without NOT NULL; empty when the
// column is not found in the form this engine writes.
std::string withNotNull(const std::string& sql, const std::string& col, bool on) {
    const std::string q = quoteIdent(col) + " ";
    size_t p = std::string::npos;
    for (size_t from = 0;;) {
        size_t f = sql.find(q, from);
        if (f == std::string::npos) break;
        if (f > 0 && (sql[f - 1] == '(' || (f > 1 && sql.compare(f - 2, 2, ", ") == 0))) {
            p = f;
            break;
        }
        from = f + 1;
    }
    if (p == std::string::npos) return {};
    size_t e = p + q.size();
    bool known = false;
    for (const char* aff : {"NUMERIC", "TEXT", "BLOB"})
        if (sql.compare(e, std::strlen(aff), aff) == 0) {
            e += std::strlen(aff);
            known = true;
            break;
        }
    if (!known) return {};
    const std::string nn = " NOT NULL";
    const bool has = sql.compare(e, nn.size(), nn) == 0;
    if (has == on) return sql;
    return on ? sql.substr(0, e) + nn + sql.substr(e)
              : sql.substr(0, e) + sql.substr(e + nn.size());
}

std::string quotedName(const ast::Name& n) {
    std::string out;
    for (size_t i = 0; i < n.parts.size(); ++i)
        out += (i ? "." : "") + quoteIdent(n.parts[i]);
    return out;
}
} // namespace

void SessionImpl::editTableSql(const std::string& storage,
                               const std::function<std::string(const std::string&)>& edit) {
    long long version = 0;
    {
        Stmt v(core_->db, "PRAGMA schema_version");
        if (v.step()) version = v.integer(0);
    }
    std::string sql;
    {
        Stmt q(core_->db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        q.bind(1, storage);
        if (q.step()) sql = q.text(0);
    }
    const std::string edited = edit(sql);
    if (edited.empty()) throw OraError(600, "internal error code, arguments: [table definition]");
    if (edited == sql) return;
    exec(core_->db, "PRAGMA writable_schema = ON");
    try {
        Stmt u(core_->db, "UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?");
        u.bind(1, edited).bind(2, storage).run();
        exec(core_->db, "PRAGMA schema_version = " + std::to_string(version + 1));
    } catch (...) {
        sqlite3_exec(core_->db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        throw;
    }
    exec(core_->db, "PRAGMA writable_schema = OFF");
}

// An Oracle condition, over the table aliased T, true for the rows that break the constraint.
std::string SessionImpl::violationCondition(const ConInfo& k, const ObjectRow& obj) {
    const std::string table = quoteIdent(obj.owner) + "." + quoteIdent(obj.name);
    std::vector<std::string> q;
    for (const auto& c : k.cols)
        q.push_back(quoteIdent(c));
    if (isNotNullCheck(k.type, k.cond, k.cols)) return "t." + q[0] + " IS NULL";
    if (k.type == "C") return "NOT (" + k.cond + ")";
    if (k.type == "P" || k.type == "U") {
        std::string same;
        for (const auto& c : q)
            same += "x." + c + " = t." + c + " AND ";
        std::string cond =
            "EXISTS (SELECT 1 FROM " + table + " x WHERE " + same + "x.ROWID <> t.ROWID)";
        if (k.type == "P")
            for (const auto& c : q)
                cond += " OR t." + c + " IS NULL";
        return cond;
    }
    if (k.type == "R") {
        Stmt p(core_->db, "SELECT u.name, o.name FROM orv_con r JOIN orv_obj o ON o.id = r.obj "
                          "JOIN orv_user u ON u.id = o.owner WHERE r.id = ?");
        p.bind(1, k.refCon);
        if (!p.step()) return "1=0";
        const std::string parent = quoteIdent(p.text(0)) + "." + quoteIdent(p.text(1));
        ConInfo pk = constraintInfo(k.refCon);
        std::string cond, match;
        for (size_t i = 0; i < q.size() && i < pk.cols.size(); ++i) {
            cond += "t." + q[i] + " IS NOT NULL AND ";
            match += std::string(i ? " AND " : "") + "p." + quoteIdent(pk.cols[i]) + " = t." + q[i];
        }
        return cond + "NOT EXISTS (SELECT 1 FROM " + parent + " p WHERE " + match + ")";
    }
    return "1=0";
}

// Fails like the server when existing rows break the constraint; with EXCEPTIONS INTO the
// offending rows are recorded first, and kept although the statement fails.
void SessionImpl::validateConstraint(const ConInfo& k, const ObjectRow& obj,
                                     const ast::Name* exceptions) {
    const std::string cond = violationCondition(k, obj);
    const std::string from =
        " FROM " + quoteIdent(obj.owner) + "." + quoteIdent(obj.name) + " t WHERE " + cond;
    long long bad = 0;
    {
        const std::string text = "SELECT count(*)" + from;
        auto parsed = parseStatement(text);
        SessionState owner = definerState(obj.ownerId, obj.owner);
        Compiler c(owner, text);
        Compiled sel = c.select(*parsed.select);
        Stmt n(core_->db, sel.sql);
        if (n.step()) bad = n.integer(0);
    }
    if (bad == 0) return;
    const std::string what = "(" + k.owner + "." + k.name + ")";
    if (exceptions && !exceptions->parts.empty()) {
        const std::string text = "INSERT INTO " + quotedName(*exceptions) + " SELECT t.ROWID, " +
                                 quoteLiteral(obj.owner) + ", " + quoteLiteral(obj.name) + ", " +
                                 quoteLiteral(k.name) + from;
        auto parsed = parseStatement(text);
        Compiler c(state_, text);
        Compiled ins = c.insert(*parsed.insert);
        exec(core_->db, ins.sql);
        // the rows recorded outlive the failing statement
        exec(core_->db, "COMMIT");
        inTxn_ = false;
    }
    if (isNotNullCheck(k.type, k.cond, k.cols))
        throw OraError(2296, "cannot enable " + what + " - null values found");
    if (k.type == "P") throw OraError(2437, "cannot validate " + what + " - primary key violated");
    if (k.type == "U") throw OraError(2299, "cannot validate " + what + " - duplicate keys found");
    if (k.type == "R") throw OraError(2298, "cannot validate " + what + " - parent keys not found");
    throw OraError(2293, "cannot validate " + what + " - check constraint violated");
}

void SessionImpl::enforceConstraint(const ConInfo& k, const ObjectRow& obj, bool on) {
    const std::string kName = "K" + std::to_string(k.id);
    if (k.type == "P" || k.type == "U") {
        std::string tableSql;
        {
            Stmt q(core_->db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
            q.bind(1, obj.storage);
            if (q.step()) tableSql = q.text(0);
        }
        // keys written into the table definition by earlier versions cannot be switched off
        if (tableSql.find(quoteIdent(kName) + (k.type == "P" ? " PRIMARY KEY" : " UNIQUE")) !=
            std::string::npos)
            throw OraError(3001, "unimplemented feature");
        // a unique index of the user's on the same columns keeps enforcing the key
        {
            Stmt own(core_->db, "SELECT o.storage FROM orv_ind i JOIN orv_obj o ON o.id = i.obj "
                                "WHERE i.con = ? AND o.storage IS NOT NULL AND i.uniqueness = "
                                "'UNIQUE'");
            own.bind(1, k.id);
            if (own.step()) return;
        }
        bool exists = false;
        {
            // no statement may be left open on the schema while an index is dropped
            Stmt ex(core_->db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
            ex.bind(1, kName);
            exists = ex.step();
        }
        if (k.type == "P") {
            // the key's columns are mandatory while it is in force, unless NOT NULL of their own
            for (const auto& c : k.cols) {
                bool own = false;
                {
                    Stmt nn(core_->db, "SELECT 1 FROM orv_con x LEFT JOIN orv_constate y ON "
                                       "y.con = x.id WHERE x.obj = ? AND x.type = 'C' AND "
                                       "x.search_condition = ? AND coalesce(y.status, "
                                       "'ENABLED') = 'ENABLED'");
                    nn.bind(1, obj.id).bind(2, "\"" + c + "\" IS NOT NULL");
                    own = nn.step();
                }
                if (own) continue;
                editTableSql(obj.storage,
                             [&](const std::string& sql) { return withNotNull(sql, c, on); });
                Stmt u(core_->db, "UPDATE orv_col SET nullable = ? WHERE obj = ? AND name = ?");
                u.bind(1, on ? 0 : 1).bind(2, obj.id).bind(3, c).run();
            }
        }
        if (on && !exists) {
            std::vector<std::string> q;
            for (const auto& c : k.cols)
                q.push_back(quoteIdent(c));
            exec(core_->db, "CREATE UNIQUE INDEX " + quoteIdent(kName) + " ON " +
                                quoteIdent(obj.storage) + " (" + joinCols(q) + ")");
        } else if (!on && exists) {
            exec(core_->db, "DROP INDEX " + quoteIdent(kName));
        }
        return;
    }
    if (isNotNullCheck(k.type, k.cond, k.cols)) {
        editTableSql(obj.storage,
                     [&](const std::string& sql) { return withNotNull(sql, k.cols[0], on); });
        Stmt u(core_->db, "UPDATE orv_col SET nullable = ? WHERE obj = ? AND name = ?");
        u.bind(1, on ? 0 : 1).bind(2, obj.id).bind(3, k.cols[0]).run();
        return;
    }
    if (!on) {
        editTableSql(obj.storage, [&](const std::string& sql) {
            std::string e = withoutForeignKey(sql, k.id);
            if (e.empty()) e = withoutCheck(sql, k.id);
            return e.empty() ? sql : e;
        });
        return;
    }
    std::string clause;
    if (k.type == "C") {
        ResolvedTable self;
        self.columns = obj.columns;
        self.owner = obj.owner;
        self.name = obj.name;
        SessionState owner = definerState(obj.ownerId, obj.owner);
        Compiler cc(owner, k.cond);
        auto e = parseExpression(k.cond);
        VType vt;
        clause = ", CONSTRAINT " + quoteIdent(kName) + " CHECK (" +
                 cc.columnExpression(*e, &self, &vt) + ")";
    } else if (k.type == "R") {
        ConInfo pk = constraintInfo(k.refCon);
        std::string parentStorage;
        {
            Stmt p(core_->db, "SELECT o.storage, o.id FROM orv_con r JOIN orv_obj o ON o.id = "
                              "r.obj WHERE r.id = ?");
            p.bind(1, k.refCon);
            if (p.step()) {
                parentStorage = p.text(0);
                if (temp_->isTemporary(obj.id) || temp_->isTemporary(int(p.integer(1))))
                    throw OraError(14455,
                                   "attempt to create referential integrity constraint on "
                                   "temporary table");
            }
        }
        if (parentStorage.empty())
            throw OraError(2270, "no matching unique or primary key for this column-list");
        if (pk.status == "DISABLED")
            throw OraError(2270, "no matching unique or primary key for this column-list");
        std::vector<std::string> q, pq;
        for (const auto& c : k.cols)
            q.push_back(quoteIdent(c));
        for (const auto& c : pk.cols)
            pq.push_back(quoteIdent(c));
        clause = ", CONSTRAINT " + quoteIdent(kName) + " FOREIGN KEY (" + joinCols(q) +
                 ") REFERENCES " + quoteIdent(parentStorage) + " (" + joinCols(pq) + ")";
    } else {
        return;
    }
    editTableSql(obj.storage, [&](const std::string& sql) {
        size_t close = sql.rfind(')');
        if (close == std::string::npos) return std::string();
        return sql.substr(0, close) + clause + sql.substr(close);
    });
}

void SessionImpl::ddlConstraintState(const ast::Statement& st, const ObjectRow& obj) {
    int conId = 0;
    {
        Stmt f(core_->db, "SELECT id FROM orv_con WHERE obj = ? AND name = ?");
        f.bind(1, obj.id).bind(2, st.newName);
        if (!f.step())
            throw OraError(2431,
                           "cannot disable constraint (" + st.newName + ") - no such constraint",
                           st.newNameOffset);
        conId = int(f.integer(0));
    }
    ConInfo k = constraintInfo(conId);
    const bool enable = st.alterAction == "ENABLE CONSTRAINT";
    if (!enable) {
        if (k.type == "P" || k.type == "U") {
            // enabled foreign keys that lean on this key
            std::vector<int> children;
            Stmt ch(core_->db, "SELECT k.id FROM orv_con k LEFT JOIN orv_constate x ON x.con = "
                               "k.id WHERE k.ref_con = ? AND coalesce(x.status, 'ENABLED') = "
                               "'ENABLED'");
            ch.bind(1, k.id);
            while (ch.step())
                children.push_back(int(ch.integer(0)));
            if (!children.empty() && !st.cascade)
                throw OraError(2297,
                               "cannot disable constraint (" + k.owner + "." + k.name +
                                   ") - dependencies exist",
                               st.newNameOffset);
            for (int child : children) {
                ConInfo ck = constraintInfo(child);
                Stmt co(core_->db, "SELECT o.owner, o.name FROM orv_con k JOIN orv_obj o ON o.id "
                                   "= k.obj WHERE k.id = ?");
                co.bind(1, child);
                if (co.step())
                    if (auto childObj = catalog_->findObject(int(co.integer(0)), co.text(1)))
                        enforceConstraint(ck, *childObj, false);
                setConstraintState(child, "DISABLED", "NOT VALIDATED");
            }
        }
        if (k.status == "ENABLED") enforceConstraint(k, obj, false);
        setConstraintState(k.id, "DISABLED",
                           st.validation == "VALIDATE" ? "VALIDATED" : "NOT VALIDATED");
        return;
    }
    const bool validate = st.validation != "NOVALIDATE";
    // keys are unique indexes: their rows are always checked
    if (validate || k.type == "P" || k.type == "U" || isNotNullCheck(k.type, k.cond, k.cols))
        validateConstraint(k, obj, st.exceptionsInto.parts.empty() ? nullptr : &st.exceptionsInto);
    if (k.status != "ENABLED") enforceConstraint(k, obj, true);
    setConstraintState(k.id, "ENABLED",
                       validate || k.validated == "VALIDATED" ? "VALIDATED" : "NOT VALIDATED");
}

void SessionImpl::ddlAddConstraints(const ast::Statement& st, const ObjectRow& obj) {
    for (const auto& tc : st.createTable->constraints) {
        for (const auto& col : tc.columns) {
            bool ok = false;
            for (const auto& c : obj.columns)
                if (c.name == col) ok = true;
            if (!ok) throw OraError(904, "\"" + col + "\": invalid identifier", tc.offset);
        }
        const int id = catalog_->nextConstraintId();
        ConInfo k;
        k.id = id;
        k.type = tc.type;
        k.cols = tc.columns;
        if (k.type == "C" && k.cols.empty()) k.cols = checkColumns(tc.checkSql, obj.columns);
        k.owner = obj.owner;
        k.cond = tc.checkSql;
        k.name = tc.name;
        if (k.name.empty()) {
            char b[32];
            std::snprintf(b, sizeof b, "SYS_C%07d", id);
            k.name = b;
        }
        {
            Stmt chk(core_->db, "SELECT 1 FROM orv_con WHERE owner=? AND name=?");
            chk.bind(1, obj.ownerId).bind(2, k.name);
            if (chk.step())
                throw OraError(2264, "name already used by an existing constraint", tc.offset);
        }
        for (const auto& other : catalog_->constraintsOf(obj.id)) {
            if (k.type == "P" && other.type == "P")
                throw OraError(2260, "table can have only one primary key", tc.offset);
            if ((k.type == "P" || k.type == "U") && (other.type == "P" || other.type == "U") &&
                other.columns == k.cols)
                throw OraError(2261, "such unique or primary key already exists in the table",
                               tc.offset);
        }
        if (k.type == "C") {
            // the condition must compile against the table
            ResolvedTable self;
            self.columns = obj.columns;
            self.owner = obj.owner;
            self.name = obj.name;
            Compiler cc(state_, tc.checkSql);
            auto e = parseExpression(tc.checkSql);
            VType vt;
            cc.columnExpression(*e, &self, &vt);
        }
        std::string deleteRule;
        if (k.type == "R") {
            Compiler rc(state_, "");
            ResolvedTable parent = rc.resolveTable(tc.refTable, TableAccess::Select);
            if (parent.dictionary || parent.isView)
                throw OraError(942, "table or view does not exist", tc.refTable.offset());
            const ConstraintRow* match = nullptr;
            auto parentCons = catalog_->constraintsOf(parent.objId);
            for (const auto& pc : parentCons) {
                if (pc.type != "P" && pc.type != "U") continue;
                if (tc.refCols.empty() ? pc.type == "P" : pc.columns == tc.refCols) match = &pc;
            }
            if (!match || match->columns.size() != k.cols.size())
                throw OraError(2270, "no matching unique or primary key for this column-list",
                               tc.offset);
            k.refCon = match->id;
            deleteRule = "NO ACTION";
        }
        Stmt ins(core_->db, "INSERT INTO orv_con(id,owner,name,obj,type,cols,ref_con,delete_rule,"
                            "search_condition,generated) VALUES(?,?,?,?,?,?,?,?,?,?)");
        ins.bind(1, id).bind(2, obj.ownerId).bind(3, k.name).bind(4, obj.id).bind(5, k.type);
        ins.bind(6, joinCols(k.cols));
        if (k.refCon)
            ins.bind(7, k.refCon);
        else
            ins.bindNull(7);
        if (k.type == "R")
            ins.bind(8, deleteRule);
        else
            ins.bindNull(8);
        if (k.type == "C")
            ins.bind(9, k.cond);
        else
            ins.bindNull(9);
        ins.bind(10, std::string(tc.name.empty() ? "GENERATED NAME" : "USER NAME")).run();
        Stmt cc(core_->db, "INSERT INTO orv_ccol(con, pos, name) VALUES(?,?,?)");
        for (size_t p = 0; p < k.cols.size(); ++p) {
            cc.bind(1, id).bind(2, int(p) + 1).bind(3, k.cols[p]).run();
            sqlite3_reset(cc.handle());
        }
        if (k.type == "P" || k.type == "U") {
            // an existing unique index on the same columns becomes the key's index
            int indexId = 0;
            Stmt ix(core_->db,
                    "SELECT i.obj, (SELECT group_concat(name, ',') FROM (SELECT name FROM orv_icol "
                    "WHERE obj = i.obj ORDER BY pos)) FROM orv_ind i WHERE i.tab = ? AND i.con IS "
                    "NULL AND i.uniqueness = 'UNIQUE'");
            ix.bind(1, obj.id);
            while (ix.step())
                if (ix.text(1) == joinCols(k.cols)) indexId = int(ix.integer(0));
            if (indexId) {
                Stmt u(core_->db, "UPDATE orv_ind SET con = ? WHERE obj = ?");
                u.bind(1, id).bind(2, indexId).run();
            } else {
                Stmt t(core_->db, "SELECT ts FROM orv_obj WHERE id=?");
                t.bind(1, obj.id);
                const int ts = t.step() && !t.isNull(0) ? int(t.integer(0)) : 4;
                addIndexRows(catalog_->nextObjectId(), obj.ownerId, k.name, obj.id, "", true, false,
                             id, k.cols, std::vector<bool>(k.cols.size(), false), ts);
            }
        }
        if (tc.disabled) {
            setConstraintState(id, "DISABLED", "NOT VALIDATED");
            continue;
        }
        if (!tc.novalidate || k.type == "P" || k.type == "U") validateConstraint(k, obj, nullptr);
        if (k.type == "P")
            for (const auto& c : k.cols)
                editTableSql(obj.storage,
                             [&](const std::string& sql) { return withNotNull(sql, c, true); });
        if (k.type == "P") {
            Stmt u(core_->db, "UPDATE orv_col SET nullable = 0 WHERE obj = ? AND name = ?");
            for (const auto& c : k.cols) {
                u.bind(1, obj.id).bind(2, c).run();
                sqlite3_reset(u.handle());
            }
        }
        k.status = "DISABLED"; // not yet in force
        enforceConstraint(k, obj, true);
        if (tc.novalidate) setConstraintState(id, "ENABLED", "NOT VALIDATED");
    }
}

// ALTER TABLE DROP CONSTRAINT of a key or of NOT NULL.
void SessionImpl::ddlDropKeyOrNotNull(const ast::Statement& st, const ObjectRow& obj,
                                      const ConInfo& k) {
    if (k.type == "P" || k.type == "U") {
        std::vector<std::pair<int, std::string>> children;
        Stmt ch(core_->db, "SELECT k.id, o.storage FROM orv_con k JOIN orv_obj o ON o.id = k.obj "
                           "WHERE k.ref_con = ?");
        ch.bind(1, k.id);
        while (ch.step())
            children.emplace_back(int(ch.integer(0)), ch.text(1));
        if (!children.empty() && !st.cascade)
            throw OraError(2273, "this unique/primary key is referenced by some foreign keys",
                           st.newNameOffset);
        if (!children.empty()) {
            for (const auto& c : children) {
                Stmt d(core_->db, "DELETE FROM orv_constate WHERE con = ?");
                d.bind(1, c.first).run();
            }
            dropForeignKeys(children);
        }
        if (k.status == "ENABLED") enforceConstraint(k, obj, false);
        // the key's own index goes with it; a user's index stays
        Stmt ix(core_->db, "SELECT i.obj, o.storage FROM orv_ind i JOIN orv_obj o ON o.id = "
                           "i.obj WHERE i.con = ?");
        ix.bind(1, k.id);
        std::vector<std::pair<int, bool>> indexes;
        while (ix.step())
            indexes.emplace_back(int(ix.integer(0)), ix.isNull(1));
        for (const auto& [id, owned] : indexes) {
            if (owned) {
                catalog_->forgetObject(id);
            } else {
                Stmt u(core_->db, "UPDATE orv_ind SET con = NULL WHERE obj = ?");
                u.bind(1, id).run();
            }
        }
        if (k.type == "P") {
            // columns without a NOT NULL of their own take NULL again
            for (const auto& c : k.cols) {
                Stmt nn(core_->db, "SELECT 1 FROM orv_con WHERE obj = ? AND type = 'C' AND "
                                   "search_condition = ?");
                nn.bind(1, obj.id).bind(2, "\"" + c + "\" IS NOT NULL");
                if (nn.step()) continue;
                editTableSql(obj.storage,
                             [&](const std::string& sql) { return withNotNull(sql, c, false); });
                Stmt u(core_->db, "UPDATE orv_col SET nullable = 1 WHERE obj = ? AND name = ?");
                u.bind(1, obj.id).bind(2, c).run();
            }
        }
    } else {
        if (k.status == "ENABLED") enforceConstraint(k, obj, false);
    }
    for (const char* d : {"DELETE FROM orv_ccol WHERE con = ?",
                          "DELETE FROM orv_constate WHERE "
                          "con = ?",
                          "DELETE FROM orv_con WHERE id = ?"}) {
        Stmt del(core_->db, d);
        del.bind(1, k.id).run();
    }
}

// ALTER TABLE MODIFY column NULL / NOT NULL
void SessionImpl::ddlModifyNullability(const ast::ColumnDef& c, const ObjectRow& obj) {
    const ColumnRow* col = nullptr;
    for (const auto& x : obj.columns)
        if (x.name == c.name) col = &x;
    if (!col) throw OraError(904, "\"" + c.name + "\": invalid identifier", c.offset);
    if (c.nullability == 2) {
        if (!col->nullable)
            throw OraError(1442, "column to be modified to NOT NULL is already NOT NULL",
                           c.nullOffset);
        const int id = catalog_->nextConstraintId();
        ConInfo k;
        k.id = id;
        k.type = "C";
        k.cols = {c.name};
        k.cond = "\"" + c.name + "\" IS NOT NULL";
        k.owner = obj.owner;
        char b[32];
        std::snprintf(b, sizeof b, "SYS_C%07d", id);
        k.name = b;
        validateConstraint(k, obj, nullptr);
        Stmt ins(core_->db, "INSERT INTO orv_con(id,owner,name,obj,type,cols,search_condition,"
                            "generated) VALUES(?,?,?,?,'C',?,?,'GENERATED NAME')");
        ins.bind(1, id).bind(2, obj.ownerId).bind(3, k.name).bind(4, obj.id).bind(5, c.name);
        ins.bind(6, k.cond).run();
        Stmt cc(core_->db, "INSERT INTO orv_ccol(con, pos, name) VALUES(?,1,?)");
        cc.bind(1, id).bind(2, c.name).run();
        enforceConstraint(k, obj, true);
        return;
    }
    if (col->nullable)
        throw OraError(1451, "column to be modified to NULL cannot be modified to NULL",
                       c.nullOffset);
    std::vector<int> notNulls;
    Stmt q(core_->db,
           "SELECT id FROM orv_con WHERE obj = ? AND type = 'C' AND search_condition = ?");
    q.bind(1, obj.id).bind(2, "\"" + c.name + "\" IS NOT NULL");
    while (q.step())
        notNulls.push_back(int(q.integer(0)));
    // a primary key column stays mandatory
    for (const auto& k : catalog_->constraintsOf(obj.id))
        if (k.type == "P")
            for (const auto& kc : k.columns)
                if (kc == c.name)
                    throw OraError(1451, "column to be modified to NULL cannot be modified to NULL",
                                   c.nullOffset);
    for (int id : notNulls) {
        ConInfo k = constraintInfo(id);
        ast::Statement none;
        ddlDropKeyOrNotNull(none, obj, k);
    }
    if (notNulls.empty()) {
        ConInfo k;
        k.type = "C";
        k.cols = {c.name};
        k.cond = "\"" + c.name + "\" IS NOT NULL";
        enforceConstraint(k, obj, false);
    }
}

// ================================================================= ANALYZE
//
// Statistics are computed from the rows (every row is read, also for ESTIMATE; SAMPLE_SIZE says
// what the sample would have been). Block figures follow from the row lengths and the segment's
// attributes with 8 KB blocks and 64 KB extents.

namespace {
constexpr long long kBlock = 8192;
long long ceilDiv(long long a, long long b) {
    return b <= 0 ? 0 : (a + b - 1) / b;
}
long long sampleSize(const std::string& mode, long long rows, long long sample, bool percent) {
    if (mode != "ESTIMATE") return rows;
    if (percent)
        return std::min(rows, (long long)std::llround(double(rows) * double(sample) / 100.0));
    return std::min(rows, sample > 0 ? sample : 1064);
}
} // namespace

long long SessionImpl::analyzeTable(const ObjectRow& obj, const std::string& mode, long long sample,
                                    bool percent, const std::string& now) {
    const int id = obj.id;
    ast::Physical none;
    storeSegment(core_->db, id, none);
    if (mode == "DELETE") {
        exec(core_->db,
             "UPDATE orv_seg SET num_rows = NULL, blocks = NULL, empty_blocks = NULL, "
             "avg_space = NULL, chain_cnt = NULL, avg_row_len = NULL, sample_size = "
             "NULL, last_analyzed = NULL WHERE obj = " +
                 std::to_string(id) +
                 " OR obj IN (SELECT id FROM orv_part WHERE obj = " + std::to_string(id) + ")");
        return 0;
    }
    std::string len = "3";
    for (const auto& c : obj.columns)
        len += " + coalesce(length(CAST(" + quoteIdent(c.name) + " AS BLOB)), 0) + 1";
    long long rows = 0, avgLen = 0;
    {
        Stmt q(core_->db, "SELECT count(*), coalesce(round(avg(" + len + ")), 0) FROM " +
                              quoteIdent(obj.storage));
        if (q.step()) {
            rows = q.integer(0);
            avgLen = q.integer(1);
        }
    }
    long long pctFree = 10, initial = 65536, extra = 0;
    std::string partitioning;
    {
        Stmt g(core_->db, "SELECT coalesce(pct_free, 10), coalesce(initial_extent, 65536), "
                          "extra_bytes, partitioning FROM orv_seg WHERE obj = ?");
        g.bind(1, id);
        if (g.step()) {
            pctFree = g.integer(0);
            initial = g.integer(1);
            extra = g.integer(2);
            partitioning = g.text(3);
        }
    }
    auto store = [&](int segId, long long n) {
        const long long usable = std::max<long long>(kBlock * (100 - pctFree) / 100 - 100, 100);
        long long blocks = n == 0 ? 0 : std::max<long long>(1, ceilDiv(n * avgLen, usable));
        long long allocated =
            std::max(ceilDiv(initial + extra, kBlock), ceilDiv(blocks + 1, 8) * 8);
        // the blocks allocated are the segment's, as DBA_SEGMENTS shows them (a partition's
        // share of the table follows its row count)
        {
            Stmt r(core_->db, "UPDATE orv_seg SET num_rows = ? WHERE obj = ?");
            r.bind(1, n).bind(2, segId).run();
        }
        SegmentSize seg;
        if (segmentSize(core_->db, segId, seg)) {
            allocated = seg.bytes / kBlock;
            blocks = std::min(blocks, allocated - 1);
        }
        const long long avgSpace =
            blocks == 0 ? 0
                        : std::max<long long>(0, (blocks * (kBlock - 100) - n * avgLen) / blocks);
        Stmt u(core_->db, "UPDATE orv_seg SET num_rows=?, blocks=?, empty_blocks=?, avg_space=?, "
                          "chain_cnt=0, avg_row_len=?, sample_size=?, last_analyzed=? WHERE obj=?");
        u.bind(1, n).bind(2, blocks).bind(3, allocated - blocks - 1).bind(4, avgSpace);
        u.bind(5, n ? avgLen : 0).bind(6, sampleSize(mode, n, sample, percent)).bind(7, now);
        u.bind(8, segId).run();
        return blocks;
    };
    const long long blocks = store(id, rows);
    if (!partitioning.empty()) {
        std::vector<int> parts;
        {
            Stmt p(core_->db, "SELECT id FROM orv_part WHERE obj = ? ORDER BY pos");
            p.bind(1, id);
            while (p.step())
                parts.push_back(int(p.integer(0)));
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            storeSegment(core_->db, parts[i], none);
            long long n = 0;
            if (partitioning == "HASH") {
                // rows spread evenly over the hash partitions
                const auto count = static_cast<long long>(parts.size());
                n = rows / count + (static_cast<long long>(i) < rows % count ? 1 : 0);
            } else {
                const std::string text = "SELECT count(*) FROM " + quoteIdent(obj.owner) + "." +
                                         quoteIdent(obj.name) + " WHERE " +
                                         partitionCondition(id, parts[i]);
                auto parsed = parseStatement(text);
                SessionState owner = definerState(obj.ownerId, obj.owner);
                Compiler c(owner, text);
                Compiled sel = c.select(*parsed.select);
                Stmt q(core_->db, sel.sql);
                if (q.step()) n = q.integer(0);
            }
            store(parts[i], n);
        }
    }
    return blocks;
}

void SessionImpl::analyzeIndex(int indexId, const std::string& mode, long long sample, bool percent,
                               const std::string& now, bool validate) {
    ast::Physical none;
    storeSegment(core_->db, indexId, none);
    if (mode == "DELETE") {
        exec(core_->db, "UPDATE orv_seg SET num_rows = NULL, distinct_keys = NULL, leaf_blocks = "
                        "NULL, blevel = NULL, avg_leaf = NULL, avg_data = NULL, clustering = "
                        "NULL, sample_size = NULL, last_analyzed = NULL WHERE obj = " +
                            std::to_string(indexId));
        return;
    }
    std::string table, name;
    int tableId = 0;
    {
        Stmt t(core_->db, "SELECT o.storage, i.tab, x.name FROM orv_ind i JOIN orv_obj o ON o.id "
                          "= i.tab JOIN orv_obj x ON x.id = i.obj WHERE i.obj = ?");
        t.bind(1, indexId);
        if (!t.step()) return;
        table = t.text(0);
        tableId = int(t.integer(1));
        name = t.text(2);
    }
    std::vector<std::string> cols;
    {
        Stmt c(core_->db, "SELECT c.name, x.sql FROM orv_icol c LEFT JOIN orv_iexpr x ON x.obj = "
                          "c.obj AND x.pos = c.pos WHERE c.obj = ? ORDER BY c.pos");
        c.bind(1, indexId);
        while (c.step())
            cols.push_back(c.isNull(1) ? quoteIdent(c.text(0)) : c.text(1));
    }
    if (cols.empty()) return;
    std::string anyKey, len = "6", list;
    for (size_t i = 0; i < cols.size(); ++i) {
        anyKey += (i ? " OR " : "") + cols[i] + " IS NOT NULL";
        len += " + coalesce(length(CAST(" + cols[i] + " AS BLOB)), 0) + 1";
        list += (i ? ", " : "") + cols[i];
    }
    const std::string from = " FROM " + quoteIdent(table) + " WHERE " + anyKey;
    long long rows = 0, keyLen = 0, distinct = 0, mostRepeated = 0, tableBlocks = 0;
    {
        Stmt q(core_->db, "SELECT count(*), coalesce(round(avg(" + len + ")), 0)" + from);
        if (q.step()) rows = q.integer(0), keyLen = q.integer(1);
    }
    {
        Stmt q(core_->db, "SELECT count(*), coalesce(max(n), 0) FROM (SELECT count(*) AS n" + from +
                              " GROUP BY " + list + ")");
        if (q.step()) distinct = q.integer(0), mostRepeated = q.integer(1);
    }
    {
        Stmt q(core_->db, "SELECT coalesce(blocks, 0) FROM orv_seg WHERE obj = ?");
        q.bind(1, tableId);
        if (q.step()) tableBlocks = q.integer(0);
    }
    const long long leafUsable = kBlock - 200;
    const long long leaf =
        rows == 0 ? 0 : std::max<long long>(1, ceilDiv(rows * keyLen, leafUsable));
    const long long blevel = leaf <= 1 ? 0 : leaf <= 400 ? 1 : 2;
    Stmt u(core_->db, "UPDATE orv_seg SET num_rows=?, distinct_keys=?, leaf_blocks=?, blevel=?, "
                      "avg_leaf=?, avg_data=?, clustering=?, sample_size=?, last_analyzed=? "
                      "WHERE obj=?");
    u.bind(1, rows).bind(2, distinct).bind(3, leaf).bind(4, blevel);
    u.bind(5, distinct ? std::max<long long>(1, leaf / distinct) : 0);
    u.bind(6, distinct ? std::max<long long>(1, tableBlocks / distinct) : 0);
    u.bind(7, rows ? std::max<long long>(1, std::min(rows, tableBlocks)) : 0);
    u.bind(8, sampleSize(mode, rows, sample, percent)).bind(9, now).bind(10, indexId).run();
    if (!validate) return;
    const long long lfBlks = std::max<long long>(1, leaf);
    const long long brBlks = blevel > 0 ? 1 : 0;
    const long long brRows = blevel > 0 ? lfBlks - 1 : 0;
    const long long brRowsLen = brRows * (keyLen + 4);
    const long long btree = (lfBlks + brBlks) * leafUsable;
    const long long used = rows * keyLen + brRowsLen;
    exec(core_->db, "DELETE FROM temp.orv_index_stats");
    Stmt ins(core_->db,
             "INSERT INTO temp.orv_index_stats VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    ins.bind(1, blevel + 1).bind(2, std::max<long long>(8, ceilDiv(lfBlks + brBlks + 1, 8) * 8));
    ins.bind(3, name).bind(4, rows).bind(5, lfBlks).bind(6, rows * keyLen).bind(7, leafUsable);
    ins.bind(8, brRows).bind(9, brBlks).bind(10, brRowsLen).bind(11, leafUsable);
    ins.bind(12, distinct).bind(13, mostRepeated).bind(14, btree).bind(15, used);
    ins.bind(16, btree ? (used * 100 + btree - 1) / btree : 0);
    sqlite3_bind_double(ins.handle(), 17, distinct ? double(rows) / double(distinct) : 0.0);
    sqlite3_bind_double(ins.handle(), 18, double(blevel + 2));
    ins.run();
}

void SessionImpl::ddlAnalyze(const ast::Statement& st) {
    const int off = st.object.offset();
    int ownerId = state_.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = catalog_->findUser(st.object.parts[0]);
        if (!u || u->type != 1)
            throw OraError(st.objectType == "TABLE" ? 942 : 1418,
                           st.objectType == "TABLE" ? "table or view does not exist"
                                                    : "specified index does not exist",
                           off);
        ownerId = u->id;
    }
    const std::string now = dateToStorage(nowLocal());
    if (st.objectType == "INDEX") {
        auto id = catalog_->findIndex(ownerId, st.object.last());
        if (!id) throw OraError(1418, "specified index does not exist", off);
        if (ownerId != state_.userId && !state_.has("ANALYZE ANY"))
            throw OraError(1031, "insufficient privileges", off);
        if (st.alterAction == "VALIDATE")
            analyzeIndex(*id, "COMPUTE", 0, false, now, true);
        else
            analyzeIndex(*id, st.alterAction, st.sample, st.samplePercent, now, false);
        return;
    }
    auto obj = catalog_->findObject(ownerId, st.object.last());
    if (!obj || obj->type != "TABLE") throw OraError(942, "table or view does not exist", off);
    if (ownerId != state_.userId && !state_.has("ANALYZE ANY"))
        throw OraError(1031, "insufficient privileges", off);
    // VALIDATE STRUCTURE finds nothing wrong in this storage and keeps no figures
    if (st.alterAction == "VALIDATE") return;
    analyzeTable(*obj, st.alterAction, st.sample, st.samplePercent, now);
    // the table's indexes are analysed with it
    std::vector<int> indexes;
    {
        Stmt i(core_->db, "SELECT obj FROM orv_ind WHERE tab = ?");
        i.bind(1, obj->id);
        while (i.step())
            indexes.push_back(int(i.integer(0)));
    }
    for (int i : indexes)
        analyzeIndex(i, st.alterAction, st.sample, st.samplePercent, now, false);
}

// ALTER INDEX: the segment's attributes, tablespace and extents, and its name.
void SessionImpl::ddlAlterIndex(const ast::Statement& st) {
    const int off = st.object.offset();
    int ownerId = state_.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = catalog_->findUser(st.object.parts[0]);
        if (!u || u->type != 1) throw OraError(1418, "specified index does not exist", off);
        ownerId = u->id;
    }
    auto id = catalog_->findIndex(ownerId, st.object.last());
    if (!id) throw OraError(1418, "specified index does not exist", off);
    if (ownerId != state_.userId && !state_.has("ALTER ANY INDEX"))
        throw OraError(1031, "insufficient privileges", off);
    const std::string& a = st.alterAction;
    ast::Physical none;
    if (a == "RENAME") {
        if (catalog_->findIndex(ownerId, st.newName) || catalog_->findObject(ownerId, st.newName))
            throw OraError(955, "name is already used by an existing object", st.newNameOffset);
        Stmt u(core_->db, "UPDATE orv_obj SET name = ? WHERE id = ?");
        u.bind(1, st.newName).bind(2, *id).run();
    } else if (a == "REBUILD") {
        if (!st.phys.tablespace.empty()) {
            const int ts = tablespaceOf(st.phys.tablespace, st.phys.tablespaceOffset);
            Stmt u(core_->db, "UPDATE orv_obj SET ts = ? WHERE id = ?");
            u.bind(1, ts).bind(2, *id).run();
        }
        storeSegment(core_->db, *id, st.phys);
        // a rebuilt index has no space left over
        exec(core_->db, "UPDATE orv_seg SET extra_bytes = 0 WHERE obj = " + std::to_string(*id));
    } else if (a == "ALLOCATE EXTENT") {
        storeSegment(core_->db, *id, none);
        long long bytes = st.extentBytes;
        if (bytes == 0) {
            Stmt g(core_->db, "SELECT coalesce(next_extent, initial_extent, 65536) FROM orv_seg "
                              "WHERE obj = ?");
            g.bind(1, *id);
            bytes = g.step() ? g.integer(0) : 65536;
        }
        allocateExtent(core_->db, *id, bytes);
    } else if (a == "DEALLOCATE UNUSED") {
        storeSegment(core_->db, *id, none);
        deallocateUnused(core_->db, *id, st.extentBytes);
    } else if (a == "ATTRIBUTES") {
        storeSegment(core_->db, *id, st.phys);
    }
    // COALESCE: the SQLite index has no free leaf blocks to merge
    Stmt u(core_->db, "UPDATE orv_obj SET last_ddl = ? WHERE id = ?");
    u.bind(1, dateToStorage(nowLocal())).bind(2, *id).run();
}

void SessionImpl::ddlDropView(const ast::Statement& st) {
    int ownerId = state_.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = catalog_->findUser(st.object.parts[0]);
        if (!u || u->type != 1)
            throw OraError(942, "table or view does not exist", st.object.offset());
        ownerId = u->id;
    }
    auto obj = catalog_->findObject(ownerId, st.object.last());
    if (!obj || obj->type != "VIEW")
        throw OraError(942, "table or view does not exist", st.object.offset());
    if (ownerId != state_.userId && !state_.has("DROP ANY VIEW"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    catalog_->forgetObject(obj->id);
}

void SessionImpl::ddlCreateUser(const ast::UserSpec& u) {
    requirePrivilege("CREATE USER", u.nameOffset);
    if (catalog_->findUser(u.name))
        throw OraError(1920, "user name '" + u.name + "' conflicts with another user or role name",
                       u.nameOffset);
    int dts = 4, tts = 3;
    if (u.defaultTs) {
        auto t = catalog_->tablespaceId(*u.defaultTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.defaultTs + "' does not exist",
                           u.defaultTsOffset);
        dts = *t;
    }
    if (u.tempTs) {
        auto t = catalog_->tablespaceId(*u.tempTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.tempTs + "' does not exist", u.tempTsOffset);
        tts = *t;
    }
    if (u.profile && *u.profile != "DEFAULT")
        throw OraError(2380, "profile " + *u.profile + " does not exist", u.nameOffset);
    const std::string now = dateToStorage(nowLocal());
    bool lock = u.lock.value_or(false);
    std::string status =
        u.expire ? (lock ? "EXPIRED & LOCKED" : "EXPIRED") : (lock ? "LOCKED" : "OPEN");
    Stmt s(core_->db,
           "INSERT INTO orv_user(id,name,type,password,datats,tempts,ctime,ptime,status,lock_date,"
           "expiry_date) VALUES(?,?,1,?,?,?,?,?,?,?,?)");
    s.bind(1, catalog_->nextUserId())
        .bind(2, u.name)
        .bind(3, hashPassword(*u.password))
        .bind(4, dts)
        .bind(5, tts);
    s.bind(6, now).bind(7, now).bind(8, status);
    if (lock)
        s.bind(9, now);
    else
        s.bindNull(9);
    if (u.expire)
        s.bind(10, now);
    else
        s.bindNull(10);
    const auto quotas = resolveQuotas(u.quotas);
    s.run();
    if (auto made = catalog_->findUser(u.name)) storeQuotas(core_->db, made->id, quotas);
}

void SessionImpl::ddlAlterUser(const ast::UserSpec& u) {
    auto row = catalog_->findUser(u.name);
    if (!row || row->type != 1)
        throw OraError(1918, "user '" + u.name + "' does not exist", u.nameOffset);
    bool onlyOwnPassword = row->id == state_.userId && u.password && !u.lock && !u.defaultTs &&
                           !u.tempTs && !u.profile && !u.expire && u.quotas.empty();
    if (!onlyOwnPassword) requirePrivilege("ALTER USER", u.nameOffset);
    std::string status = row->status;
    bool expired = status.find("EXPIRED") != std::string::npos;
    bool locked = status.find("LOCKED") != std::string::npos;
    const std::string now = dateToStorage(nowLocal());
    if (u.password) {
        Stmt s(core_->db, "UPDATE orv_user SET password=?, ptime=? WHERE id=?");
        s.bind(1, hashPassword(*u.password)).bind(2, now).bind(3, row->id).run();
        if (!u.expire) expired = false;
    }
    if (u.expire) expired = true;
    if (u.lock) {
        Stmt s(core_->db, "UPDATE orv_user SET lock_date=? WHERE id=?");
        if (*u.lock)
            s.bind(1, now);
        else
            s.bindNull(1);
        s.bind(2, row->id).run();
        locked = *u.lock;
    }
    if (u.defaultTs) {
        auto t = catalog_->tablespaceId(*u.defaultTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.defaultTs + "' does not exist",
                           u.defaultTsOffset);
        Stmt s(core_->db, "UPDATE orv_user SET datats=? WHERE id=?");
        s.bind(1, *t).bind(2, row->id).run();
    }
    if (u.tempTs) {
        auto t = catalog_->tablespaceId(*u.tempTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.tempTs + "' does not exist", u.tempTsOffset);
        Stmt s(core_->db, "UPDATE orv_user SET tempts=? WHERE id=?");
        s.bind(1, *t).bind(2, row->id).run();
    }
    if (u.profile && *u.profile != "DEFAULT")
        throw OraError(2380, "profile " + *u.profile + " does not exist", u.nameOffset);
    storeQuotas(core_->db, row->id, resolveQuotas(u.quotas));
    status = expired ? (locked ? "EXPIRED & LOCKED" : "EXPIRED") : (locked ? "LOCKED" : "OPEN");
    Stmt s(core_->db, "UPDATE orv_user SET status=?, expiry_date=CASE WHEN ? THEN "
                      "coalesce(expiry_date, ?) END WHERE id=?");
    s.bind(1, status).bind(2, expired ? 1 : 0).bind(3, now).bind(4, row->id).run();
}

void SessionImpl::ddlDropUser(const ast::UserSpec& u) {
    requirePrivilege("DROP USER", u.nameOffset);
    auto row = catalog_->findUser(u.name);
    if (!row || row->type != 1)
        throw OraError(1918, "user '" + u.name + "' does not exist", u.nameOffset);
    if (row->id == kSysId || row->id == kSystemId)
        throw OraError(1031, "insufficient privileges", u.nameOffset);
    if (row->id == state_.userId)
        throw OraError(1940, "cannot drop a user that is currently connected", u.nameOffset);
    std::vector<std::pair<int, std::string>> objects;
    {
        Stmt s(core_->db, "SELECT id, storage FROM orv_obj WHERE owner=? ORDER BY id DESC");
        s.bind(1, row->id);
        while (s.step())
            objects.emplace_back(int(s.integer(0)), s.text(1));
    }
    if (!objects.empty() && !u.cascade)
        throw OraError(1922, "CASCADE must be specified to drop '" + u.name + "'", u.nameOffset);
    // foreign keys of other schemas that point into this one go with it
    std::vector<std::pair<int, std::string>> outside;
    {
        Stmt ch(core_->db, "SELECT k.id, o.storage FROM orv_con k JOIN orv_con p ON p.id = "
                           "k.ref_con JOIN orv_obj o ON o.id = k.obj JOIN orv_obj po ON po.id = "
                           "p.obj WHERE k.type='R' AND po.owner=? AND o.owner<>?");
        ch.bind(1, row->id).bind(2, row->id);
        while (ch.step())
            outside.emplace_back(int(ch.integer(0)), ch.text(1));
    }
    if (!outside.empty()) dropForeignKeys(outside);
    // children first so that foreign keys never dangle
    exec(core_->db, "PRAGMA defer_foreign_keys = ON");
    for (const auto& [id, storage] : objects) {
        if (!storage.empty() && storage[0] == 'T')
            exec(core_->db, "DROP TABLE IF EXISTS " + quoteIdent(storage));
        catalog_->forgetObject(id);
    }
    for (const char* q :
         {"DELETE FROM orv_sysauth WHERE grantee=?", "DELETE FROM orv_objauth WHERE grantee=?",
          "DELETE FROM orv_quota WHERE usr=?", "DELETE FROM orv_user WHERE id=?"}) {
        Stmt d(core_->db, q);
        d.bind(1, row->id).run();
    }
}

void SessionImpl::ddlCreateRole(const ast::UserSpec& u) {
    requirePrivilege("CREATE ROLE", u.nameOffset);
    if (catalog_->findUser(u.name))
        throw OraError(1921, "role name '" + u.name + "' conflicts with another user or role name",
                       u.nameOffset);
    int id = catalog_->nextUserId();
    Stmt s(
        core_->db,
        "INSERT INTO orv_user(id,name,type,password,ctime,password_required) VALUES(?,?,0,?,?,?)");
    s.bind(1, id).bind(2, u.name);
    if (u.password)
        s.bind(3, hashPassword(*u.password));
    else
        s.bindNull(3);
    s.bind(4, dateToStorage(nowLocal())).bind(5, std::string(u.password ? "YES" : "NO")).run();
    Stmt g(core_->db,
           "INSERT INTO orv_sysauth(grantee,privilege,is_role,admin_option) VALUES(?,?,1,1)");
    g.bind(1, state_.userId).bind(2, u.name).run();
}

void SessionImpl::ddlDropRole(const ast::UserSpec& u) {
    auto row = catalog_->findUser(u.name);
    if (!row || row->type != 0 || row->id == kPublicId)
        throw OraError(1919, "role '" + u.name + "' does not exist", u.nameOffset);
    if (!state_.has("DROP ANY ROLE")) {
        Stmt a(core_->db,
               "SELECT 1 FROM orv_sysauth WHERE grantee=? AND privilege=? AND admin_option=1");
        a.bind(1, state_.userId).bind(2, u.name);
        if (!a.step()) throw OraError(1031, "insufficient privileges", u.nameOffset);
    }
    for (const char* q :
         {"DELETE FROM orv_sysauth WHERE grantee=?", "DELETE FROM orv_objauth WHERE grantee=?",
          "DELETE FROM orv_user WHERE id=?"}) {
        Stmt d(core_->db, q);
        d.bind(1, row->id).run();
    }
    Stmt d(core_->db, "DELETE FROM orv_sysauth WHERE privilege=? AND is_role=1");
    d.bind(1, u.name).run();
}

void SessionImpl::ddlGrant(const ast::GrantSpec& g) {
    // grantees
    std::vector<UserRow> grantees;
    for (size_t i = 0; i < g.grantees.size(); ++i) {
        auto r = catalog_->findUser(g.grantees[i]);
        if (!r)
            throw OraError(1917, "user or role '" + g.grantees[i] + "' does not exist",
                           g.granteeOffsets[i]);
        grantees.push_back(*r);
    }
    if (!g.object.parts.empty()) {
        // object privileges
        Compiler comp(state_, "");
        ResolvedTable t;
        std::optional<ObjectRow> seq;
        {
            int ownerId = state_.schemaId;
            if (g.object.parts.size() == 2)
                if (auto u = catalog_->findUser(g.object.parts[0])) ownerId = u->id;
            seq = catalog_->findSequence(ownerId, g.object.last());
        }
        if (seq) {
            t.objId = seq->id;
            t.ownerId = seq->ownerId;
        } else {
            t = comp.resolveTable(g.object, TableAccess::Select);
        }
        if (t.dictionary) {
            if (!state_.sysdba) throw OraError(1031, "insufficient privileges", g.object.offset());
            throw OraError(3001, "unimplemented feature", g.object.offset());
        }
        std::vector<std::string> privs;
        for (size_t i = 0; i < g.privileges.size(); ++i) {
            const std::string& p = g.privileges[i];
            if (p == "ALL" || p == "ALL PRIVILEGES") {
                for (const char* x :
                     {"ALTER", "DELETE", "INDEX", "INSERT", "SELECT", "UPDATE", "REFERENCES"})
                    privs.push_back(x);
            } else if (p == "SELECT" || p == "INSERT" || p == "UPDATE" || p == "DELETE" ||
                       p == "ALTER" || p == "INDEX" || p == "REFERENCES") {
                privs.push_back(p);
            } else {
                throw OraError(990, "missing or invalid privilege", g.privOffsets[i]);
            }
        }
        bool owner = t.ownerId == state_.userId;
        auto held = catalog_->objectPrivileges(t.objId, state_.ids);
        for (const auto& p : privs) {
            if (!owner && !state_.has("GRANT ANY OBJECT PRIVILEGE")) {
                Stmt a(core_->db, "SELECT 1 FROM orv_objauth WHERE obj=? AND grantee=? AND "
                                  "privilege=? AND grantable=1");
                a.bind(1, t.objId).bind(2, state_.userId).bind(3, p);
                if (!a.step()) throw OraError(1031, "insufficient privileges", g.object.offset());
            }
            for (const auto& ge : grantees) {
                if (g.revoke) {
                    Stmt d(core_->db,
                           "DELETE FROM orv_objauth WHERE obj=? AND grantee=? AND privilege=?");
                    d.bind(1, t.objId).bind(2, ge.id).bind(3, p).run();
                    if (sqlite3_changes(core_->db) == 0)
                        throw OraError(1927, "cannot REVOKE privileges you did not grant",
                                       g.object.offset());
                } else {
                    Stmt s(core_->db,
                           "INSERT INTO orv_objauth(obj,grantee,privilege,grantor,grantable) "
                           "VALUES(?,?,?,?,?)"
                           " ON CONFLICT(obj,grantee,privilege) DO UPDATE SET "
                           "grantable=max(grantable, excluded.grantable)");
                    s.bind(1, t.objId)
                        .bind(2, ge.id)
                        .bind(3, p)
                        .bind(4, state_.userId)
                        .bind(5, g.adminOption ? 1 : 0)
                        .run();
                }
            }
        }
        return;
    }
    // system privileges and roles
    for (size_t i = 0; i < g.privileges.size(); ++i) {
        const std::string& p = g.privileges[i];
        const int off = g.privOffsets[i];
        std::vector<std::string> items;
        bool role = false;
        if (p == "ALL PRIVILEGES") {
            for (const auto& x : systemPrivileges())
                if (x != "SYSDBA" && x != "SYSOPER") items.push_back(x);
        } else if (isSystemPrivilege(p)) {
            items.push_back(p);
        } else {
            auto r = catalog_->findUser(p);
            if (!r || r->type != 0 || r->id == kPublicId) {
                if (p.find(' ') != std::string::npos)
                    throw OraError(990, "missing or invalid privilege", off);
                throw OraError(1919, "role '" + p + "' does not exist", off);
            }
            role = true;
            items.push_back(p);
        }
        for (const auto& item : items) {
            // authority to grant it
            if (item == "SYSDBA" || item == "SYSOPER") {
                if (!state_.sysdba) throw OraError(1031, "insufficient privileges", off);
            } else if (!state_.has(role ? "GRANT ANY ROLE" : "GRANT ANY PRIVILEGE")) {
                Stmt a(
                    core_->db,
                    "SELECT 1 FROM orv_sysauth WHERE privilege=? AND admin_option=1 AND grantee IN "
                    "(SELECT id FROM temp.orv_session_ids)");
                a.bind(1, item);
                if (!a.step()) throw OraError(1031, "insufficient privileges", off);
            }
            for (size_t k = 0; k < grantees.size(); ++k) {
                const auto& ge = grantees[k];
                if (role && ge.name == item)
                    throw OraError(1934, "circular role grant detected", g.granteeOffsets[k]);
                if (role && ge.type == 0) {
                    auto reach = catalog_->enabledIds(catalog_->findUser(item)->id);
                    if (reach.count(ge.id))
                        throw OraError(1934, "circular role grant detected", g.granteeOffsets[k]);
                }
                if (g.revoke) {
                    Stmt d(core_->db, "DELETE FROM orv_sysauth WHERE grantee=? AND privilege=?");
                    d.bind(1, ge.id).bind(2, item).run();
                    if (sqlite3_changes(core_->db) == 0) {
                        if (role)
                            throw OraError(
                                1951, "ROLE '" + item + "' not granted to '" + ge.name + "'", off);
                        throw OraError(1952, "system privileges not granted to '" + ge.name + "'",
                                       off);
                    }
                } else {
                    if ((item == "SYSDBA" || item == "SYSOPER") && ge.type != 1)
                        throw OraError(1031, "insufficient privileges", g.granteeOffsets[k]);
                    Stmt s(core_->db,
                           "INSERT INTO orv_sysauth(grantee,privilege,is_role,admin_option) "
                           "VALUES(?,?,?,?)"
                           " ON CONFLICT(grantee,privilege) DO UPDATE SET "
                           "admin_option=max(admin_option, excluded.admin_option)");
                    s.bind(1, ge.id)
                        .bind(2, item)
                        .bind(3, role ? 1 : 0)
                        .bind(4, g.adminOption ? 1 : 0)
                        .run();
                }
            }
        }
    }
}

// ================================================================= statements

StatementImpl::StatementImpl(SessionImpl* s, std::shared_ptr<Core> core, const std::string& sql)
    : session_(s), core_(std::move(core)), sql_(sql) {
    if ((explain_ = isExplainPlan(sql_))) return; // planned and written when executed
    ast_ = parseStatement(sql_);
    Compiler comp(session_->state_, sql_);
    Compiled c;
    switch (ast_.kind) {
    case ast::StmtKind::Select:
        kind_ = StatementKind::Select;
        c = comp.select(*ast_.select);
        break;
    case ast::StmtKind::Insert:
        kind_ = StatementKind::Insert;
        c = comp.insert(*ast_.insert);
        break;
    case ast::StmtKind::Update:
        kind_ = StatementKind::Update;
        c = comp.update(*ast_.update);
        break;
    case ast::StmtKind::Delete:
        kind_ = StatementKind::Delete;
        c = comp.remove(*ast_.del);
        break;
    case ast::StmtKind::Merge:
        kind_ = StatementKind::Merge;
        c = comp.merge(*ast_.merge);
        break;
    case ast::StmtKind::Commit:
        kind_ = StatementKind::Commit;
        return;
    case ast::StmtKind::Rollback:
        kind_ = StatementKind::Rollback;
        return;
    case ast::StmtKind::Savepoint:
    case ast::StmtKind::AlterSystem:
    case ast::StmtKind::AlterSession:
    case ast::StmtKind::SetRole:
    case ast::StmtKind::Ignored:
        kind_ = StatementKind::Session;
        return;
    case ast::StmtKind::Block:
        kind_ = StatementKind::PlSql;
        binds_ = blockBindNames(sql_);
        values_.assign(binds_.size(), Value());
        bound_.assign(binds_.size(), false);
        return;
    default:
        kind_ = StatementKind::Ddl;
        return;
    }
    if (!comp.revalidated().empty()) session_->revalidateOnUse(comp.revalidated());
    compiledSql_ = c.sql;
    thenSql_ = c.thenSql;
    targetStorage_ = c.targetStorage;
    binds_ = comp.binds();
    usesSequences_ = comp.usesSequences();
    values_.assign(binds_.size(), Value());
    bound_.assign(binds_.size(), false);
    for (const auto& oc : c.columns) {
        columns_.push_back(oc.meta);
        vtypes_.push_back(oc.vt);
    }
    prepareSqlite();
    core_->statements.insert(this);
}

void StatementImpl::prepareSqlite() {
    if (kind_ == StatementKind::Select && (st_ = core_->takeIdle(compiledSql_))) return;
    int rc = sqlite3_prepare_v2(core_->db, compiledSql_.c_str(), int(compiledSql_.size()), &st_,
                                nullptr);
    if (rc != SQLITE_OK) fail(rc);
    for (const auto& sql : thenSql_) {
        sqlite3_stmt* t = nullptr;
        rc = sqlite3_prepare_v2(core_->db, sql.c_str(), int(sql.size()), &t, nullptr);
        if (rc != SQLITE_OK) {
            // the constructor fails: no destructor will finalize what is prepared so far (after
            // the error is read, as finalizing clears it)
            try {
                fail(rc);
            } catch (...) {
                for (sqlite3_stmt* p : then_)
                    sqlite3_finalize(p);
                then_.clear();
                sqlite3_finalize(st_);
                st_ = nullptr;
                throw;
            }
        }
        then_.push_back(t);
    }
}

void StatementImpl::bind(const std::string& name, const Value& value) {
    std::string n = name;
    if (!n.empty() && n[0] == ':') n.erase(0, 1);
    n = upperAscii(n);
    for (size_t i = 0; i < binds_.size(); ++i)
        if (upperAscii(binds_[i]) == n) {
            values_[i] = value;
            bound_[i] = true;
            return;
        }
    throw OraError(1036, "illegal variable name/number");
}

void StatementImpl::bind(int position, const Value& value) {
    if (position < 1 || position > int(binds_.size()))
        throw OraError(1036, "illegal variable name/number");
    values_[size_t(position - 1)] = value;
    bound_[size_t(position - 1)] = true;
}

void StatementImpl::bindAll() {
    bindTo(st_);
    for (sqlite3_stmt* t : then_)
        bindTo(t);
}

void StatementImpl::bindTo(sqlite3_stmt* st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < values_.size(); ++i) {
        if (!bound_[i]) throw OraError(1008, "not all variables bound");
        const auto& v = values_[i].v;
        int idx = int(i) + 1;
        switch (v.index()) {
        case 0:
            sqlite3_bind_null(st, idx);
            break;
        case 1:
            sqlite3_bind_int64(st, idx, std::get<1>(v));
            break;
        case 2:
            sqlite3_bind_double(st, idx, std::get<2>(v));
            break;
        case 3: {
            const auto& s = std::get<3>(v);
            if (s.empty())
                sqlite3_bind_null(st, idx); // '' is NULL
            else
                sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case 4: {
            const auto& d = std::get<4>(v);
            if (!validDate(d))
                throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
            std::string s = d.nanosecond ? timestampToStorage(d) : dateToStorage(d);
            sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case 5: {
            const auto& b = std::get<5>(v);
            if (b.empty())
                sqlite3_bind_null(st, idx);
            else
                sqlite3_bind_blob(st, idx, b.data(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}

[[noreturn]] void StatementImpl::fail(int rc) {
    session_->syncTxnState();
    const char* msg = sqlite3_errmsg(core_->db);
    std::string m = msg ? msg : "";
    int ext = sqlite3_extended_errcode(core_->db);
    if ((rc & 0xff) == SQLITE_CONSTRAINT || (ext & 0xff) == SQLITE_CONSTRAINT) {
        Catalog& cat = *session_->state_.catalog;
        auto after = [&](const char* prefix) {
            auto p = m.find(prefix);
            return p == std::string::npos ? std::string() : m.substr(p + std::strlen(prefix));
        };
        if (ext == SQLITE_CONSTRAINT_NOTNULL) {
            std::string what = after("failed: ");
            auto dot = what.find('.');
            auto obj = cat.objectByStorage(what.substr(0, dot));
            std::string col = dot == std::string::npos ? "" : what.substr(dot + 1);
            std::string q =
                obj ? "(\"" + obj->owner + "\".\"" + obj->name + "\".\"" + col + "\")" : "()";
            if (kind_ == StatementKind::Update || (kind_ == StatementKind::Merge && !inThen_ &&
                                                    compiledSql_.rfind("UPDATE", 0) == 0))
                throw OraError(1407, "cannot update " + q + " to NULL");
            throw OraError(1400, "cannot insert NULL into " + q);
        }
        if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) {
            std::string what = after("failed: ");
            std::vector<std::string> cols;
            std::string storage;
            size_t p = 0;
            while (p < what.size()) {
                size_t e = what.find(", ", p);
                std::string item =
                    what.substr(p, e == std::string::npos ? std::string::npos : e - p);
                auto dot = item.find('.');
                storage = item.substr(0, dot);
                cols.push_back(dot == std::string::npos ? item : item.substr(dot + 1));
                if (e == std::string::npos) break;
                p = e + 2;
            }
            std::string name = "UNKNOWN";
            if (auto obj = cat.objectByStorage(storage)) {
                // the index whose columns failed (constraints own theirs under the same name)
                Stmt ix(core_->db,
                        "SELECT u.name || '.' || o.name, (SELECT group_concat(name, ',') "
                        "FROM (SELECT name FROM orv_icol WHERE obj = i.obj ORDER BY pos)) "
                        "FROM orv_ind i JOIN orv_obj o ON o.id = i.obj JOIN orv_user u "
                        "ON u.id = o.owner WHERE i.tab = ? AND i.uniqueness = 'UNIQUE'");
                ix.bind(1, obj->id);
                std::string want;
                for (size_t k = 0; k < cols.size(); ++k)
                    want += (k ? "," : "") + cols[k];
                while (ix.step())
                    if (ix.text(1) == want) name = ix.text(0);
                if (name == "UNKNOWN")
                    for (const auto& k : cat.constraintsOf(obj->id))
                        if ((k.type == "P" || k.type == "U") && k.columns == cols)
                            name = k.owner + "." + k.name;
            }
            throw OraError(1, "unique constraint (" + name + ") violated");
        }
        if (ext == SQLITE_CONSTRAINT_CHECK) {
            std::string what = after("failed: ");
            std::string name = "UNKNOWN";
            if (!what.empty() && what[0] == 'K') {
                Stmt s(core_->db, "SELECT u.name || '.' || c.name FROM orv_con c JOIN orv_user u "
                                  "ON u.id = c.owner WHERE c.id=?");
                s.bind(1, std::atoll(what.c_str() + 1));
                if (s.step()) name = s.text(0);
            }
            throw OraError(2290, "check constraint (" + name + ") violated");
        }
        if (ext == SQLITE_CONSTRAINT_FOREIGNKEY) {
            std::string name = "UNKNOWN";
            auto obj = cat.objectByStorage(targetStorage_.size() > 2
                                               ? targetStorage_.substr(1, targetStorage_.size() - 2)
                                               : "");
            if (kind_ == StatementKind::Delete) {
                if (obj) {
                    Stmt s(core_->db, "SELECT u.name || '.' || k.name FROM orv_con k JOIN orv_con "
                                      "p ON p.id = k.ref_con "
                                      "JOIN orv_user u ON u.id = k.owner WHERE k.type='R' AND "
                                      "p.obj=? ORDER BY k.id");
                    s.bind(1, obj->id);
                    if (s.step()) name = s.text(0);
                }
                throw OraError(2292,
                               "integrity constraint (" + name + ") violated - child record found");
            }
            if (obj)
                for (const auto& k : cat.constraintsOf(obj->id))
                    if (k.type == "R") {
                        name = k.owner + "." + k.name;
                        break;
                    }
            throw OraError(2291,
                           "integrity constraint (" + name + ") violated - parent key not found");
        }
    }
    if ((rc & 0xff) == SQLITE_ERROR && m.compare(0, 4, "ORA-") != 0) {
        if (m.find("no such table") != std::string::npos)
            throw OraError(942, "table or view does not exist");
        if (m.find("no such column") != std::string::npos)
            throw OraError(904, "invalid identifier");
    }
    throwSqlite(core_->db, rc);
}

bool StatementImpl::step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (core_->interrupted && (rc & 0xff) != SQLITE_CONSTRAINT) {
        sqlite3_reset(st_);
        session_->syncTxnState();
        throw OraError(1013, "user requested cancel of current operation");
    }
    sqlite3_reset(st_);
    fail(rc);
}

void StatementImpl::readRow() {
    row_.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        int c = int(i);
        int t = sqlite3_column_type(st_, c);
        Value& out = row_[i];
        if (t == SQLITE_NULL) {
            out = Value();
            continue;
        }
        VType vt = vtypes_[i];
        auto text = [&] {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
            return std::string(p ? p : "", size_t(sqlite3_column_bytes(st_, c)));
        };
        switch (vt) {
        case VType::Number:
            if (t == SQLITE_INTEGER)
                out = Value(std::int64_t(sqlite3_column_int64(st_, c)));
            else if (t == SQLITE_FLOAT) {
                double d = sqlite3_column_double(st_, c);
                if (d == std::floor(d) && std::fabs(d) < 9.2e18)
                    out = Value(std::int64_t(d));
                else
                    out = Value(d);
            } else {
                std::string s = text();
                bool integral = false;
                long long iv = 0;
                auto n = textToNumber(s, &integral, &iv);
                if (!n)
                    out = Value(s);
                else if (integral)
                    out = Value(std::int64_t(iv));
                else
                    out = Value(*n);
            }
            break;
        case VType::Date:
        case VType::Timestamp: {
            // the storage form is short: read it without building a string on the heap
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
            const size_t n = size_t(sqlite3_column_bytes(st_, c));
            if (auto d = p ? dateFromStorage(std::string_view(p, n)) : std::nullopt)
                out = Value(*d);
            else
                out = Value(text());
            break;
        }
        case VType::Blob:
            if (t == SQLITE_BLOB) {
                auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st_, c));
                out = Value(Bytes(p, p + sqlite3_column_bytes(st_, c)));
            } else {
                std::string s = text();
                out = Value(Bytes(s.begin(), s.end()));
            }
            break;
        case VType::Unknown:
            if (t == SQLITE_TEXT) {
                // a value of unknown type in the storage form of a date came from a date
                std::string s = text();
                if (auto d = looksLikeStorageDate(s) ? dateFromStorage(s) : std::nullopt)
                    out = Value(*d);
                else
                    out = Value(std::move(s));
            } else if (t == SQLITE_INTEGER)
                out = Value(std::int64_t(sqlite3_column_int64(st_, c)));
            else if (t == SQLITE_FLOAT)
                out = Value(sqlite3_column_double(st_, c));
            else if (t == SQLITE_BLOB) {
                auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st_, c));
                out = Value(Bytes(p, p + sqlite3_column_bytes(st_, c)));
            } else
                out = Value(text());
            break;
        default:
            if (t == SQLITE_FLOAT) {
                out = Value(numberToText(sqlite3_column_double(st_, c)));
            } else if (auto* kept = std::get_if<std::string>(&out.v)) {
                // the previous row's text keeps its buffer: no allocation per value
                auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
                kept->assign(p ? p : "", size_t(sqlite3_column_bytes(st_, c)));
            } else {
                out = Value(text());
            }
            break;
        }
    }
}

void StatementImpl::execute() {
    core_->interrupted = false;
    core_->ctx.statementTime = nowLocal();
    rowsAffected_ = 0;
    pending_ = false;
    done_ = true;
    if (explain_) return explainPlan(*session_, session_->state_, core_->db, sql_);
    switch (kind_) {
    case StatementKind::Commit:
    case StatementKind::Rollback:
    case StatementKind::Session:
        session_->runTransactionControl(ast_);
        return;
    case StatementKind::Ddl:
        session_->runDdl(ast_, sql_);
        return;
    case StatementKind::PlSql: {
        std::map<std::string, Value> binds;
        for (size_t i = 0; i < binds_.size(); ++i) {
            if (!bound_[i]) throw OraError(1008, "not all variables bound");
            binds[binds_[i]] = values_[i];
        }
        output_.clear();
        session_->runPlsql(sql_, binds, output_);
        return;
    }
    default:
        break;
    }
    bindAll();
    fromBuffer_ = false;
    buffered_.clear();
    if (kind_ == StatementKind::Select && usesSequences_) {
        // NEXTVAL updates the catalog: take all rows now, inside a write transaction that ends
        // here unless the session had one open already
        bool started = !session_->inTransaction();
        session_->beginWrite();
        try {
            while (step()) {
                readRow();
                buffered_.push_back(row_);
            }
        } catch (...) {
            if (started) session_->rollback();
            throw;
        }
        if (started) session_->commit();
        fromBuffer_ = true;
        bufferPos_ = 0;
        done_ = false;
        return;
    }
    if (kind_ == StatementKind::Select) {
        if (ast_.select->forUpdate) session_->beginWrite();
        done_ = false;
        pending_ = step();
        if (pending_)
            readRow();
        else
            done_ = true;
        return;
    }
    session_->beginWrite();
    // statement-level rollback on failure, as the server does
    exec(core_->db, "SAVEPOINT orv_stmt");
    struct Running {
        std::atomic<bool>& flag;
        explicit Running(std::atomic<bool>& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    };
    try {
        Running running(core_->runningDml);
        while (step()) {
        }
        rowsAffected_ = sqlite3_changes(core_->db);
        for (sqlite3_stmt* t : then_) {
            struct Swap {
                StatementImpl& s;
                sqlite3_stmt* other;
                Swap(StatementImpl& st, sqlite3_stmt* t) : s(st), other(t) {
                    std::swap(s.st_, other);
                    s.inThen_ = true;
                }
                ~Swap() {
                    std::swap(s.st_, other);
                    s.inThen_ = false;
                }
            } swap(*this, t);
            while (step()) {
            }
            // rows a MERGE deletes were updated first and are counted once
            if (std::strncmp(sqlite3_sql(t), "DELETE", 6) != 0)
                rowsAffected_ += sqlite3_changes(core_->db);
        }
    } catch (...) {
        session_->syncTxnState();
        sqlite3_exec(core_->db, "ROLLBACK TO orv_stmt; RELEASE orv_stmt", nullptr, nullptr,
                     nullptr);
        try {
            session_->keepSequenceNumbers();
        } catch (const OraError&) {
        }
        throw;
    }
    exec(core_->db, "RELEASE orv_stmt");
    session_->afterDml();
}

bool StatementImpl::fetch() {
    if (kind_ != StatementKind::Select) return false;
    if (fromBuffer_) {
        if (bufferPos_ >= buffered_.size()) return false;
        row_ = buffered_[bufferPos_++];
        ++rowsAffected_;
        return true;
    }
    if (pending_) {
        pending_ = false;
        ++rowsAffected_;
        return true;
    }
    if (done_) return false;
    if (step()) {
        readRow();
        ++rowsAffected_;
        return true;
    }
    done_ = true;
    sqlite3_reset(st_);
    return false;
}

const Value& StatementImpl::value(int column) const {
    static const Value null;
    if (column < 0 || size_t(column) >= row_.size()) return null;
    return row_[size_t(column)];
}

} // namespace orv::engine
