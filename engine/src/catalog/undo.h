// The undo store and lock marks of open transactions, kept in the database file so that every
// session (and every process) sees them.
//
//   orv_txn       one row per open transaction: its process (to find dead ones) and the
//                 transaction it waits for (deadlock detection)
//   orv_txnobj    table locks: (table, transaction, mode); DML holds ROW EXCLUSIVE
//   orv_rowlock   rows of a table updated (op 2) or deleted (op 3) by a transaction
//   orv_insrange  rowid ranges a transaction inserted
//   U<id>         before-images of T<id>'s rows: "rowid", orv$txn, orv$ep (savepoint epoch),
//                 orv$first (the image from before the transaction), then T<id>'s columns
//
// Rows of T<id> marked by a transaction hold its uncommitted values; other sessions read the
// before-images instead and skip its inserts. Commit deletes the marks; rollback restores.
// The images and row locks are kept in the session's memory while it holds SQLite's write
// transaction and written here before it hands it over (exec/row_images.h).
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace orv::engine::undo {

enum class LockMode { RowShare = 2, RowExclusive = 3, Share = 4, ShareRowExclusive = 5, Exclusive = 6 };

// whether a lock held by another transaction in `held` keeps `wanted` from being granted
bool conflicts(LockMode wanted, LockMode held);

// The concurrency tables, created when missing (a new file or one made by an earlier version).
void ensureSchema(sqlite3* db);

// "U<id>" for the table stored as "T<id>".
std::string shadowName(int objId);

// Makes U<id> match T<id>'s columns (when no transaction has images in it). Returns false when
// the table is gone.
bool prepareTable(sqlite3* db, int objId, const std::string& storage);

// The connection's TEMP triggers that make its UPDATE and DELETE statements on T<id> skip rows
// other transactions inserted and stop at rows they changed. Needed only once another
// transaction has marks on the table; a table nobody else changes has none.
void armRowChecks(sqlite3* db, int objId, const std::string& storage);

// The consistent-read form of T<id> for a reader: rows no other transaction marked, plus the
// before-images other transactions keep. Columns: rowid, then T<id>'s columns.
std::string consistentSource(sqlite3* db, int objId, const std::string& storage);

// Undoes what transaction `txn` did after savepoint epoch `epoch` (-1: everything), on every
// table it touched. Runs inside the caller's SQLite write transaction, with marking off.
void undoTo(sqlite3* db, long long txn, int epoch);

// Forgets a transaction's marks and images (after commit or a full undo).
void forget(sqlite3* db, long long txn);

// Forgets the row locks and ranges taken after `epoch` (a rollback to a savepoint).
struct ProcessId {
    long long pid = 0;
    long long start = 0; // the process's start time, against reused pids
};
ProcessId thisProcess();
bool processAlive(const ProcessId& p);

// Rolls back every transaction whose process is gone. Needs the write transaction.
int recoverDead(sqlite3* db);

// True when the transaction has a row in orv_txn.
bool exists(sqlite3* db, long long txn);

} // namespace orv::engine::undo
