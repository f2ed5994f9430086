#include "exec/txn.h"

#include "catalog/catalog.h"
#include "exec/txn_hub.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace orv::engine {

namespace {

using Clock = std::chrono::steady_clock;
// a busy session hands the write transaction over at least this often, should a waiting
// session's word in the instance area be missed (sessions of every process note their waits
// there, and a holder hands over after batchLength())
constexpr auto kHoldFor = std::chrono::milliseconds(2000);
// and to a waiting session after holding it this long. Each hand-over costs a SQLite commit
// and, for the session taking over, a page cache read again (SQLite drops it when another
// connection has written): a busy session's user commits hand over anyway, so a batch longer
// than a typical run of statements between commits keeps hand-overs to those.
// ORV_WRITE_BATCH_MS sets it, only to measure.
std::chrono::milliseconds batchLength() {
    static const std::chrono::milliseconds b = [] {
        const char* v = std::getenv("ORV_WRITE_BATCH_MS");
        const int ms = v ? std::atoi(v) : 0;
        return std::chrono::milliseconds(ms > 0 ? ms : 20);
    }();
    return b;
}

} // namespace

struct Txn::Shield {
    int& n;
    explicit Shield(int& c) : n(c) { ++n; }
    ~Shield() { --n; }
};

namespace {

[[noreturn]] void busy() {
    throw OraError(54, "resource busy and acquire with NOWAIT specified");
}

} // namespace

Txn::Txn(sqlite3* db, const std::string& dbPath, std::recursive_mutex& calls,
         const std::atomic<bool>& interrupted)
    : db_(db), hub_(&WriteHub::of(dbPath)), calls_(calls), interrupted_(interrupted),
      walPath_(dbPath + "-wal") {
    lastUse = Clock::now();
    Reaper::get().add(this);
}

Txn::~Txn() {
    Reaper::get().remove(this);
    keyChecks_.clear();
    if (probe_) sqlite3_close_v2(probe_);
}

sqlite3* Txn::probe() {
    if (!probe_) {
        const char* file = sqlite3_db_filename(db_, "main");
        if (sqlite3_open_v2(file, &probe_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(probe_);
            probe_ = nullptr;
            return db_;
        }
        sqlite3_busy_timeout(probe_, 1000);
    }
    return probe_;
}

// ---------------------------------------------------------------- SQLite's write transaction

void Txn::acquire(bool noWait) {
    if (holding_) return;
    hub_->yieldToWaiters();
    busyNoWait_ = noWait;
    acquiring_ = true;
    releasesSeen_ = hub_->releaseCount();
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    acquiring_ = false;
    busyNoWait_ = false;
    if (waiting_) {
        waiting_ = false;
        hub_->endWait();
    }
    if (rc != SQLITE_OK) {
        if (interrupted_) throw OraError(1013, "user requested cancel of current operation");
        if ((rc & 0xff) == SQLITE_BUSY) busy();
        throwSqlite(db_, rc);
    }
    holding_ = true;
    ++heldGen_;
    heldSince_ = Clock::now();
    others_.clear();
    othersImages_.clear();
    hub_->acquiredOne();
    Reaper::get().wake();
    // another session's DDL may have changed tables: their triggers are checked again
    const long long version = stepInteger(schemaVersionSt_, "PRAGMA schema_version");
    if (version != schemaVersion_) {
        schemaVersion_ = version;
        prepared_.clear();
        checked_.clear();
        keyChecks_.clear();
        images_.forgetWriters();
    }
}

bool Txn::tryAcquire() {
    try {
        acquire(true);
        return true;
    } catch (const OraError& e) {
        if (e.code() == 54) return false;
        throw;
    }
}

void Txn::commitSqlite(bool sync) {
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(db_)) return; // still held: a statement is under way
        holding_ = false;
        hub_->released();
        throwSqlite(db_, rc);
    }
    holding_ = false;
    pinned_ = false;
    hub_->released();
    // with synchronous=NORMAL SQLite leaves the log in the OS's cache: a commit the user asked
    // for syncs it (any descriptor of the file will do). Others write meanwhile: the log only
    // grows, or starts over once a checkpoint has synced everything in it to the database.
    if (sync) {
        const int fd = ::open(walPath_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

void Txn::release() {
    if (!holding_) return;
    Shield shield(shield_);
    flushImages();
    flushRanges();
    commitSqlite(false);
}

void Txn::durableCommit() {
    if (!holding_) return;
    Shield shield(shield_);
    flushImages();
    flushRanges();
    commitSqlite(true);
}

void Txn::flushImages() {
    if (images_.empty()) return;
    if (!id_) {
        images_.clear();
        return;
    }
    images_.flush(db_, id_);
}

void Txn::releaseIfWanted() {
    lastUse = Clock::now();
    if (!holding_ || pinned_) return;
    const auto held = lastUse - heldSince_;
    if ((held >= batchLength() && hub_->wanted()) || held > kHoldFor) release();
}

void Txn::lostHeld() {
    if (!holding_ || !sqlite3_get_autocommit(db_)) return;
    discardHeld();
}

void Txn::discardHeld() {
    holding_ = pinned_ = false;
    hub_->released();
    images_.clear(); // taken under the write transaction SQLite just undid
    // what was written under it is gone, and the transaction's row perhaps with it
    for (auto& [obj, rs] : ranges_)
        for (auto it = rs.begin(); it != rs.end();)
            it = it->second.dirty ? rs.erase(it) : std::next(it);
    if (id_ && !undo::exists(db_, id_)) endTransaction();
}

void Txn::dropTriggers() {
    std::vector<std::string> names;
    {
        Stmt s(db_, "SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND name LIKE "
                    "'orv\\_%' ESCAPE '\\'");
        while (s.step())
            names.push_back(s.text(0));
    }
    for (const auto& n : names)
        exec(db_, "DROP TRIGGER IF EXISTS temp.\"" + n + "\"");
    prepared_.clear();
    keyChecks_.clear();
    images_.forgetWriters();
}

void Txn::rollbackHeld() {
    if (!holding_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    lostHeld();
}

// ---------------------------------------------------------------- statements

void Txn::begin() {
    if (id_) return;
    const auto self = undo::thisProcess();
    Stmt ins(db_, "INSERT INTO main.orv_txn(pid, pstart) VALUES(?, ?)");
    ins.bind(1, self.pid).bind(2, self.start).run();
    id_ = sqlite3_last_insert_rowid(db_);
    // the epoch stays: a savepoint taken before the first change (a block's) must still
    // tell that change apart from what came before it
}

const std::vector<long long>& Txn::othersOn(int objId) {
    auto it = others_.find(objId);
    if (it != others_.end()) return it->second;
    std::vector<long long> found;
    Stmt s(db_, "SELECT txn FROM main.orv_txnobj WHERE obj = ? AND txn <> ?");
    s.bind(1, objId).bind(2, id_);
    while (s.step())
        found.push_back(s.integer(0));
    // only valid while the write transaction is held: nobody else can change them
    if (!holding_) {
        static std::vector<long long> scratch;
        scratch = std::move(found);
        return scratch;
    }
    return others_[objId] = std::move(found);
}

void Txn::lockTable(int objId, const std::string& storage, undo::LockMode mode) {
    auto have = locks_.find(objId);
    if (have == locks_.end() || int(have->second) < int(mode)) {
        Stmt s(db_, "SELECT txn, mode FROM main.orv_txnobj WHERE obj = ? AND txn <> ?");
        s.bind(1, objId).bind(2, id_);
        while (s.step())
            if (undo::conflicts(mode, undo::LockMode(s.integer(1)))) throw Blocked{s.integer(0)};
        begin();
        Stmt ins(db_, "INSERT INTO main.orv_txnobj(obj, txn, mode) VALUES(?, ?, ?) ON CONFLICT "
                      "DO UPDATE SET mode = max(mode, excluded.mode)");
        ins.bind(1, objId).bind(2, id_).bind(3, int(mode)).run();
        locks_[objId] = have == locks_.end() ? mode : std::max(mode, have->second);
    }
    const bool shared = !othersOn(objId).empty();
    if (storage.empty()) return;
    if (!prepared_.count(objId)) {
        if (!undo::prepareTable(db_, objId, storage)) return;
        prepared_.insert(objId);
    }
    if (shared && checked_.insert(objId).second) undo::armRowChecks(db_, objId, storage);
    if (marked_.insert(objId).second) lastMarked_ = -1;
}

void Txn::rowChanging(int objId, long long rowid, bool deleting) {
    if (!marking || !id_) return;
    if (objId != lastMarked_) {
        lastMarked_ = objId;
        lastMarkedYes_ = marked_.count(objId) > 0;
    }
    if (!lastMarkedYes_) return;
    const int own = ownInsert(objId, rowid);
    if (own == 1) {
        // inserted in this epoch: nothing to restore, and a deleted rowid leaves the ranges
        if (deleting) unrange(objId, rowid);
        return;
    }
    images_.capture(db_, objId, rowid, deleting ? RowImages::Op::Delete : RowImages::Op::Update,
                    epoch_, own);
}

sqlite3_stmt* Txn::cached(StmtHandle& h, const char* sql) {
    if (!h) {
        int rc = SQLITE_OK;
        h = prepareHandle(db_, sql, &rc);
        if (rc != SQLITE_OK) {
            h.reset();
            throwSqlite(db_, rc);
        }
    }
    return h.get();
}

void Txn::stepCached(StmtHandle& h, const char* sql, std::initializer_list<long long> args) {
    // a statement kept prepared counts its steps across runs, so a pending break's progress
    // check would come in it sooner or later: the statement boundary is never interrupted
    Shield shield(shield_);
    sqlite3_stmt* st = cached(h, sql);
    int i = 0;
    for (long long a : args)
        sqlite3_bind_int64(st, ++i, a);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) throwSqlite(db_, rc);
}

long long Txn::stepInteger(StmtHandle& h, const char* sql) {
    sqlite3_stmt* st = cached(h, sql);
    const int rc = sqlite3_step(st);
    const long long v = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwSqlite(db_, rc);
    return v;
}

Txn::StatementMark Txn::beginStatement() {
    StatementMark m{saveRanges(), images_.mark()};
    stepCached(spBegin_, "SAVEPOINT orv_stmt");
    return m;
}

void Txn::endStatement() {
    stepCached(spRelease_, "RELEASE orv_stmt");
    // a long statement's images go to the undo store rather than fill the memory
    constexpr size_t kImagesInMemory = size_t(64) << 20;
    if (images_.bytes() > kImagesInMemory && holding_) {
        Shield shield(shield_);
        flushImages();
    }
}

void Txn::undoStatement(StatementMark& m) {
    try {
        stepCached(spRollback_, "ROLLBACK TO orv_stmt");
        stepCached(spRelease_, "RELEASE orv_stmt");
    } catch (const OraError&) {
        // SQLite ended the transaction itself: nothing of the statement is left to undo
    }
    restoreRanges(std::move(m.ranges));
    images_.cutTo(m.images);
}

void Txn::recordInsert(int objId, long long lo, long long hi) {
    auto& rs = ranges_[objId];
    if (!rs.empty()) {
        auto last = std::prev(rs.end());
        if (last->second.hi + 1 == lo && last->second.ep == epoch_) {
            last->second.hi = hi;
            last->second.dirty = true;
            return;
        }
    }
    rs[lo] = Range{hi, epoch_, true};
}

int Txn::ownInsert(int objId, long long rowid) const {
    auto t = ranges_.find(objId);
    if (t == ranges_.end() || t->second.empty()) return 0;
    auto it = t->second.upper_bound(rowid);
    if (it == t->second.begin()) return 0;
    --it;
    if (rowid > it->second.hi) return 0;
    return it->second.ep == epoch_ ? 1 : 2;
}

void Txn::unrange(int objId, long long rowid) {
    auto t = ranges_.find(objId);
    if (t == ranges_.end()) return;
    auto it = t->second.upper_bound(rowid);
    if (it == t->second.begin()) return;
    --it;
    const long long lo = it->first;
    const Range r = it->second;
    if (rowid > r.hi) return;
    t->second.erase(it);
    staleLo_[objId].insert(lo);
    if (lo < rowid) t->second[lo] = Range{rowid - 1, r.ep, true};
    if (rowid < r.hi) t->second[rowid + 1] = Range{r.hi, r.ep, true};
}

Txn::RangeState Txn::saveRanges() const {
    return RangeState{ranges_, staleLo_};
}

void Txn::restoreRanges(RangeState s) {
    ranges_ = std::move(s.ranges);
    staleLo_ = std::move(s.stale);
}

void Txn::flushRanges() {
    if (!id_) return;
    // prepared once: a busy session flushes at every hand-over
    for (auto& [obj, los] : staleLo_)
        for (long long lo : los)
            stepCached(rangeDelete_, "DELETE FROM main.orv_insrange WHERE obj = ? AND txn = ? AND lo = ?",
                {obj, id_, lo});
    staleLo_.clear();
    for (auto& [obj, rs] : ranges_)
        for (auto& [lo, r] : rs) {
            if (!r.dirty) continue;
            stepCached(rangeWrite_,
                "INSERT OR REPLACE INTO main.orv_insrange(obj, txn, lo, hi, ep) "
                "VALUES(?, ?, ?, ?, ?)",
                {obj, id_, lo, r.hi, r.ep});
            r.dirty = false;
        }
}

// One query per unique key of the table: a row in lo..hi whose key matches a before-image
// another transaction keeps. Prepared once per table while its definition stays the same.
std::vector<StmtHandle>& Txn::keyChecks(int objId) {
    auto have = keyChecks_.find(objId);
    if (have != keyChecks_.end()) return have->second;
    const std::string table = "T" + std::to_string(objId);
    const std::string shadow = undo::shadowName(objId);
    std::vector<std::vector<std::string>> keys;
    {
        Stmt idx(db_, "SELECT name FROM pragma_index_list(?, 'main') WHERE \"unique\"");
        idx.bind(1, table);
        std::vector<std::string> names;
        while (idx.step())
            names.push_back(idx.text(0));
        for (const auto& n : names) {
            Stmt cols(db_, "SELECT name FROM pragma_index_info(?, 'main')");
            cols.bind(1, n);
            std::vector<std::string> k;
            bool plain = true;
            while (cols.step()) {
                if (cols.isNull(0)) plain = false;
                else k.push_back(cols.text(0));
            }
            if (plain && !k.empty()) keys.push_back(std::move(k));
        }
    }
    auto quote = [](const std::string& s) {
        std::string out = "\"";
        for (char c : s)
            out += c == '"' ? std::string("\"\"") : std::string(1, c);
        return out + "\"";
    };
    std::vector<StmtHandle> checks;
    for (const auto& k : keys) {
        std::string on;
        for (const auto& c : k)
            on += (on.empty() ? "" : " AND ") + std::string("t.") + quote(c) + " = u." + quote(c);
        int rc = SQLITE_OK;
        StmtHandle h = prepareHandle(
            db_,
            "SELECT u.\"orv$txn\" FROM main." + quote(shadow) + " u JOIN main." + quote(table) +
                " t ON " + on +
                " WHERE t.rowid BETWEEN ?1 AND ?2 AND u.\"orv$txn\" <> ?3 AND "
                "u.\"orv$first\" AND u.\"rowid\" <> t.rowid LIMIT 1",
            &rc);
        if (rc != SQLITE_OK) throwSqlite(db_, rc);
        checks.push_back(std::move(h));
    }
    return keyChecks_[objId] = std::move(checks);
}

bool Txn::othersKeepImages(int objId) {
    auto have = othersImages_.find(objId);
    if (have != othersImages_.end()) return have->second;
    int rc = SQLITE_OK;
    StmtHandle h = prepareHandle(db_,
                                 "SELECT 1 FROM main.\"" + undo::shadowName(objId) +
                                     "\" WHERE \"orv$txn\" <> ?1 LIMIT 1",
                                 &rc);
    // no images table yet: nobody keeps any
    bool found = false;
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(h.get(), 1, id_);
        found = sqlite3_step(h.get()) == SQLITE_ROW;
    }
    // other transactions write their images before they hand the write transaction over:
    // while it is held, the answer stands
    if (holding_) othersImages_[objId] = found;
    return found;
}

long long Txn::pendingKeyHolder(int objId, long long lo, long long hi) {
    if (!othersKeepImages(objId)) return 0;
    for (auto& h : keyChecks(objId)) {
        sqlite3_stmt* s = h.get();
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, lo);
        sqlite3_bind_int64(s, 2, hi);
        sqlite3_bind_int64(s, 3, id_);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        const long long holder = found ? sqlite3_column_int64(s, 0) : 0;
        sqlite3_reset(s);
        if (found) return holder;
    }
    return 0;
}

// ---------------------------------------------------------------- the user's transaction

void Txn::endTransaction() {
    const bool had = id_ != 0;
    id_ = 0;
    epoch_ = 0;
    locks_.clear();
    marked_.clear();
    lastMarked_ = -1;
    images_.clear();
    ranges_.clear();
    staleLo_.clear();
    savepoints_.clear();
    if (had) hub_->transactionEnded();
}

void Txn::commit(const std::function<void()>& inside) {
    if (!id_ && !holding_) {
        savepoints_.clear();
        epoch_ = 0;
        return;
    }
    Shield shield(shield_);
    acquire();
    if (inside) inside();
    images_.clear(); // never needed: the marks go now
    if (id_) undo::forget(db_, id_);
    ranges_.clear(); // nothing left to flush: the marks are gone
    durableCommit();
    endTransaction();
}

void Txn::commitHeld() {
    Shield shield(shield_);
    images_.clear();
    if (id_) undo::forget(db_, id_);
    ranges_.clear();
    endTransaction();
}

void Txn::undo(int toEpoch) {
    Shield shield(shield_);
    acquire();
    flushImages();
    flushRanges();
    marking = false;
    try {
        undo::undoTo(db_, id_, toEpoch);
    } catch (...) {
        marking = true;
        throw;
    }
    marking = true;
}

void Txn::rollback() {
    Shield shield(shield_);
    if (pinned_ && holding_) {
        // a temporary table was written: SQLite undoes what it holds
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        discardHeld();
    }
    if (id_) {
        undo(-1);
        undo::forget(db_, id_);
        ranges_.clear();
        release();
    }
    endTransaction();
}

void Txn::savepoint(const std::string& name) {
    if (pinned_ && holding_) exec(db_, "SAVEPOINT \"" + name + "\"");
    savepoints_[name] = Savepoint{epoch_, pinned_ && holding_ ? heldGen_ : 0};
    ++epoch_;
}

bool Txn::rollbackTo(const std::string& name) {
    auto sp = savepoints_.find(name);
    if (sp == savepoints_.end()) return false;
    const int e = sp->second.epoch;
    if (pinned_ && holding_ && sp->second.gen == heldGen_) {
        exec(db_, "ROLLBACK TO \"" + name + "\"");
        images_.dropAfter(e);
    } else {
        if (pinned_ && holding_) {
            // everything SQLite holds came after the savepoint
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            discardHeld();
        }
        if (id_) undo(e);
    }
    for (auto& [obj, rs] : ranges_)
        for (auto it = rs.begin(); it != rs.end();)
            it = it->second.ep > e ? rs.erase(it) : std::next(it);
    for (auto it = savepoints_.begin(); it != savepoints_.end();)
        it = it->second.epoch > e ? savepoints_.erase(it) : std::next(it);
    return true;
}

// ---------------------------------------------------------------- waiting

void Txn::setWaitsFor(long long txn) {
    if (!id_) return;
    Stmt s(db_, "UPDATE main.orv_txn SET waits_for = ? WHERE id = ?");
    if (txn)
        s.bind(1, txn);
    else
        s.bindNull(1);
    s.bind(2, id_).run();
}

bool Txn::deadlockFrom(long long blocker) {
    long long t = blocker;
    for (int i = 0; i < 10000 && t; ++i) {
        if (t == id_) return true;
        Stmt s(db_, "SELECT waits_for FROM main.orv_txn WHERE id = ?");
        s.bind(1, t);
        if (!s.step() || s.isNull(0)) return false;
        t = s.integer(0);
    }
    return false;
}

void Txn::waitFor(long long blocker, const WaitPolicy& policy) {
    // a temporary table's rows keep the write transaction: nobody could finish meanwhile
    if (pinned_ || policy.kind == WaitPolicy::Kind::NoWait) busy();
    acquire();
    begin();
    setWaitsFor(blocker);
    if (deadlockFrom(blocker)) {
        setWaitsFor(0);
        release();
        throw OraError(60, "deadlock detected while waiting for resource");
    }
    release();
    const auto deadline = Clock::now() + std::chrono::seconds(policy.seconds);
    auto stopWaiting = [&](const OraError& e) {
        acquire();
        setWaitsFor(0);
        release();
        throw e;
    };
    for (;;) {
        undo::ProcessId owner;
        {
            // read through a connection of its own: the session's open cursors would keep
            // its own connection on an older snapshot
            Stmt s(probe(), "SELECT pid, pstart FROM main.orv_txn WHERE id = ?");
            s.bind(1, blocker);
            if (!s.step()) break;
            owner = {s.integer(0), s.integer(1)};
        }
        if (!undo::processAlive(owner)) {
            recover();
            continue;
        }
        if (interrupted_) stopWaiting(OraError(1013, "user requested cancel of current operation"));
        if (policy.kind == WaitPolicy::Kind::Seconds && Clock::now() >= deadline)
            stopWaiting(OraError(30006, "resource busy; acquire with WAIT timeout expired"));
        hub_->waitForEnd(std::chrono::milliseconds(20));
    }
    acquire();
    setWaitsFor(0);
}

void Txn::recover() {
    {
        Stmt any(db_, "SELECT 1 FROM main.orv_txn LIMIT 1");
        if (!any.step()) return;
    }
    const bool held = holding_;
    Shield shield(shield_);
    acquire();
    marking = false;
    try {
        undo::recoverDead(db_);
    } catch (...) {
        marking = true;
        throw;
    }
    marking = true;
    if (!held) durableCommit();
}

// ---------------------------------------------------------------- SQL functions and busy handler

namespace {

Txn* self(sqlite3_context* c) {
    return static_cast<Txn*>(sqlite3_user_data(c));
}

void fnTxn(sqlite3_context* c, int, sqlite3_value**) {
    sqlite3_result_int64(c, self(c)->id());
}
void fnEpoch(sqlite3_context* c, int, sqlite3_value**) {
    sqlite3_result_int(c, self(c)->epoch());
}
void fnMarking(sqlite3_context* c, int, sqlite3_value**) {
    sqlite3_result_int(c, self(c)->marking ? 1 : 0);
}
void fnContended(sqlite3_context* c, int, sqlite3_value** v) {
    sqlite3_result_int(c, self(c)->knownContended(sqlite3_value_int(v[0])) ? 1 : 0);
}
void fnOwn(sqlite3_context* c, int, sqlite3_value** v) {
    sqlite3_result_int(c, self(c)->ownInsert(sqlite3_value_int(v[0]), sqlite3_value_int64(v[1])));
}
void fnUnrange(sqlite3_context* c, int, sqlite3_value** v) {
    self(c)->unrange(sqlite3_value_int(v[0]), sqlite3_value_int64(v[1]));
    sqlite3_result_null(c);
}
void fnBlocker(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    self(c)->blocker = sqlite3_value_int64(v[0]);
    sqlite3_result_int64(c, self(c)->blocker);
}

} // namespace

void registerTxnFunctions(sqlite3* db, Txn* txn) {
    struct Fn {
        const char* name;
        int args;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Fn fns[] = {{"orv_txn", 0, fnTxn},         {"orv_epoch", 0, fnEpoch},
                             {"orv_marking", 0, fnMarking}, {"orv_contended", 1, fnContended},
                             {"orv_own", 2, fnOwn},         {"orv_blocker", 1, fnBlocker},
                             {"orv_unrange", 2, fnUnrange}};
    for (const auto& f : fns)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8, txn, f.f,
                                   nullptr, nullptr, nullptr);
}

int writeBusyHandler(void* p, int count) {
    auto* t = static_cast<Txn*>(p);
    if (t->interrupted_ || t->busyNoWait_) return 0;
    const auto now = Clock::now();
    if (count == 0) t->busySince_ = now;
    // statements hold the write transaction briefly; a minute means something is stuck
    if (now - t->busySince_ > std::chrono::seconds(60)) return 0;
    // taking the write transaction: counted as a waiter until acquire() has it
    if (t->acquiring_) {
        if (!t->waiting_) {
            t->waiting_ = true;
            t->hub_->beginWait();
        }
        t->hub_->waitForWrite(t->releasesSeen_, std::chrono::milliseconds(2));
        return 1;
    }
    auto seen = t->hub_->releaseCount();
    t->hub_->beginWait();
    t->hub_->waitForWrite(seen, std::chrono::milliseconds(2));
    t->hub_->endWait();
    return 1;
}

void setBusyNoWait(Txn* txn, bool on) {
    txn->busyNoWait_ = on;
}

} // namespace orv::engine
