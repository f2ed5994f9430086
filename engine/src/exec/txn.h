// A session's transaction as other sessions see it: row and table locks, before-images and
// waits, over the undo store (catalog/undo.h).
//
// SQLite allows one writer per file. A session takes SQLite's write transaction for a
// statement and keeps it while it goes on writing (a held transaction costs nothing), but hands
// it over when a session of any process waits for it (after 20 ms of holding), after 2 s, or
// after 5 ms of idleness (the reaper thread). The before-images and row locks it takes meanwhile
// stay in memory (RowImages) and are written before it hands over, so handing over (a SQLite
// COMMIT without sync) never shows uncommitted rows to anyone.
// The user's COMMIT deletes the marks under a synced SQLite commit; ROLLBACK restores from the
// before-images.
#pragma once

#include "catalog/undo.h"
#include "exec/row_images.h"
#include "exec/sqlite_handle.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orv::engine {

struct WriteHub;

// How long a statement waits for a lock another transaction holds.
struct WaitPolicy {
    enum class Kind { Forever, NoWait, Seconds } kind = Kind::Forever;
    int seconds = 0;
};

// Thrown inside a statement that needs what transaction `txn` holds; the statement is undone
// and tried again once that transaction ends.
struct Blocked {
    long long txn = 0;
};

class Txn {
public:
    struct RangeState;
    Txn(sqlite3* db, const std::string& dbPath, std::recursive_mutex& calls,
        const std::atomic<bool>& interrupted);
    ~Txn();
    Txn(const Txn&) = delete;
    Txn& operator=(const Txn&) = delete;

    long long id() const { return id_; }
    int epoch() const { return epoch_; }
    bool active() const { return id_ != 0; }

    // --- SQLite's write transaction
    void acquire(bool noWait = false); // ORA-00054 when noWait and another session writes
    bool tryAcquire();                 // false when another session writes now
    bool holding() const { return holding_; }
    // hands SQLite's write transaction over (the user's transaction goes on)
    void release();
    // at the end of a call: hand over when someone waits or it has been held long
    void releaseIfWanted();
    // a temporary table was written: its rows are undone by SQLite, so hold to the end
    void pin() { pinned_ = holding_; }
    // SQLite ended the write transaction by itself (interrupt, I/O error)
    void lostHeld();
    // DDL may change a table's columns: the marking triggers are made again on the next write
    void dropTriggers();
    // gives up what the write transaction holds (a failed DDL statement)
    void rollbackHeld();
    // SQLite commit with the file synced (user commit, DDL)
    void durableCommit();

    // --- statements (inside the held write transaction)
    // the transaction's row in orv_txn, made by its first change
    void begin();
    // a table lock in `mode` on a table (DML: RowExclusive); Blocked when another
    // transaction holds a conflicting one; with `storage` the table's marking is set up
    void lockTable(int objId, const std::string& storage, undo::LockMode mode);
    // other transactions with marks or locks on a table
    const std::vector<long long>& othersOn(int objId);
    bool contended(int objId) { return !othersOn(objId).empty(); }
    // rows a statement inserted, rowids lo..hi
    void recordInsert(int objId, long long lo, long long hi);
    // 0: not inserted by this transaction; 1: in the current savepoint epoch; 2: earlier
    int ownInsert(int objId, long long rowid) const;
    // a row this transaction inserted in the current epoch is deleted again: its rowid leaves
    // the ranges, as another session may be given it next
    void unrange(int objId, long long rowid);
    // the in-memory ranges around one statement, put back when it is undone
    struct RangeState;
    RangeState saveRanges() const;
    void restoreRanges(RangeState s);
    // One statement inside SQLite's write transaction, undone alone when it fails (a SQLite
    // savepoint of prepared statements, with the in-memory ranges and images taken in it).
    struct StatementMark;
    StatementMark beginStatement();
    void endStatement();
    void undoStatement(StatementMark& m);
    // the pre-update hook: a row of T<objId> is about to be updated or deleted
    void rowChanging(int objId, long long rowid, bool deleting);
    // the transaction a marking trigger found holding a row
    long long blocker = 0;
    bool marking = true;
    // an inserted row's unique key that another transaction's before-image holds
    long long pendingKeyHolder(int objId, long long lo, long long hi);

    // --- the user's transaction
    void commit(const std::function<void()>& inside = {});
    void rollback();
    void savepoint(const std::string& name);
    bool rollbackTo(const std::string& name); // false: no such savepoint
    // ends the transaction inside the write transaction held now (DDL commits its own)
    void commitHeld();

    // waits until `blocker` ends: ORA-00054 (NOWAIT), ORA-30006 (timeout), ORA-00060
    // (deadlock), ORA-01013 (cancel)
    void waitFor(long long blocker, const WaitPolicy& policy);

    // rolls back transactions of processes that died (at open, or when waiting for one)
    void recover();

    // while undoing or committing, a break waits: SQLite would roll back the whole write
    // transaction if it interrupted one of these writes
    bool shielded() const { return shield_ > 0; }

    std::recursive_mutex& calls() { return calls_; }
    std::chrono::steady_clock::time_point lastUse;
    // orv_contended(): what the last lockTable() or othersOn() found, without asking the file
    bool knownContended(int objId) const {
        auto it = others_.find(objId);
        return it != others_.end() && !it->second.empty();
    }

private:
    struct Range {
        long long hi = 0;
        int ep = 0;
        bool dirty = true;
    };
    sqlite3* db_;
    WriteHub* hub_;
    std::recursive_mutex& calls_;
    const std::atomic<bool>& interrupted_;
    std::string walPath_;
    sqlite3* probe_ = nullptr; // read-only connection for the state of other transactions
    sqlite3* probe();
    long long id_ = 0;
    int epoch_ = 0;
    bool holding_ = false;
    bool pinned_ = false;
    std::chrono::steady_clock::time_point heldSince_;
    long long schemaVersion_ = -1;
    std::map<int, undo::LockMode> locks_;         // tables locked by this transaction
    std::set<int> prepared_;                      // tables with their U<id> ready
    std::set<int> checked_;                       // tables with the row-check triggers
    std::map<int, std::vector<StmtHandle>> keyChecks_; // pendingKeyHolder's, by table
    std::vector<StmtHandle>& keyChecks(int objId);
    std::map<int, std::vector<long long>> others_; // per held write transaction
    std::map<int, bool> othersImages_;             // likewise: others' before-images in U<id>
    bool othersKeepImages(int objId);
    RowImages images_;       // before-images and row locks not yet in the undo store
    std::set<int> marked_;   // tables whose row changes this transaction marks
    int lastMarked_ = -1;    // the hook's last answer, for runs of rows of one table
    bool lastMarkedYes_ = false;
    StmtHandle spBegin_, spRelease_, spRollback_; // the statement savepoint, prepared once
    StmtHandle schemaVersionSt_, rangeWrite_, rangeDelete_;
    void flushImages();
    sqlite3_stmt* cached(StmtHandle& h, const char* sql); // prepared on first use
    void stepCached(StmtHandle& h, const char* sql, std::initializer_list<long long> args = {});
    long long stepInteger(StmtHandle& h, const char* sql); // the first column of one row
    std::map<int, std::map<long long, Range>> ranges_; // inserted rowids by table, by lo
    std::map<int, std::set<long long>> staleLo_;       // range rows written that were split
    struct Savepoint {
        int epoch = 0;          // changes after it carry a greater epoch
        unsigned long gen = 0;  // the pinned write transaction it was also set in, or 0
    };
    std::map<std::string, Savepoint> savepoints_;
    unsigned long heldGen_ = 0; // write transactions taken so far
    bool busyNoWait_ = false;
    bool acquiring_ = false; // in acquire()'s BEGIN IMMEDIATE
    bool waiting_ = false;   // counted among the hub's waiters (from the busy handler)
    unsigned long long releasesSeen_ = 0; // the hub's hand-overs counted before trying
    int shield_ = 0;
    struct Shield;
    std::chrono::steady_clock::time_point busySince_;
    friend int writeBusyHandler(void*, int);
    friend void setBusyNoWait(Txn*, bool);
    friend struct Reaper;

    void flushRanges();
    void discardHeld(); // SQLite rolled back what the write transaction held
    void endTransaction(); // forgets the in-memory state of the user's transaction
    void undo(int toEpoch);
    bool deadlockFrom(long long blocker);
    void setWaitsFor(long long txn);
    void commitSqlite(bool sync);
    friend struct WriteHub;
};

struct Txn::RangeState {
    std::map<int, std::map<long long, Range>> ranges;
    std::map<int, std::set<long long>> stale;
};

struct Txn::StatementMark {
    RangeState ranges;
    std::uint64_t images = 0;
};

// SQL functions the marking triggers and consistent reads call: orv_txn(), orv_epoch(),
// orv_marking(), orv_contended(obj), orv_own(obj, rowid), orv_blocker(txn).
void registerTxnFunctions(sqlite3* db, Txn* txn);

// The busy handler of a session's connection: waits for the write transaction, cancellable.
int writeBusyHandler(void* txn, int count);
void setBusyNoWait(Txn* txn, bool on);

} // namespace orv::engine
