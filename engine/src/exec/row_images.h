// Before-images and row locks of the open transaction that exist only in memory: SQLite's
// pre-update hook hands over each row an UPDATE or DELETE changes, and the images go into the
// undo store (U<id>, orv_rowlock) only when something needs them there: before SQLite's write
// transaction is handed over (other sessions then see the marks), before an undo reads them, or
// when they grow large. While the session holds the write transaction nobody else can read its
// changes, so marks written later are as good as marks written per row; a COMMIT under the same
// hold writes none at all.
#pragma once

#include "exec/sqlite_handle.h"

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orv::engine {

class RowImages {
public:
    enum class Op : std::uint8_t { Update = 2, Delete = 3 };
    // `own`: 0 a row from before the transaction, 2 one it inserted in an earlier savepoint
    // epoch. Reads the old values through sqlite3_preupdate_old: call from the hook only.
    void capture(sqlite3* db, int objId, long long rowid, Op op, int epoch, int own);

    // Positions, for undoing one statement. A position taken before a flush still cuts
    // correctly: what was flushed since is undone by SQLite with the statement.
    std::uint64_t mark() const { return base_ + entries_.size(); }
    void cutTo(std::uint64_t mark);
    // SQLite rolled back to a savepoint of its own: images taken after `epoch` are gone
    void dropAfter(int epoch);
    void clear();
    bool empty() const { return entries_.empty(); }
    size_t bytes() const { return buf_.size(); }

    // Writes every image and lock, in the order taken, as transaction `txn`'s; then forgets
    // them. Inside SQLite's write transaction.
    void flush(sqlite3* db, long long txn);
    // A table's columns may have changed: the writers are prepared again.
    void forgetWriters() { writers_.clear(); }

private:
    struct Entry {
        int obj = 0;
        int epoch = 0;
        long long rowid = 0;
        Op op = Op::Update;
        std::uint8_t own = 0;
        std::uint32_t count = 0; // values at `at`
        size_t at = 0;
    };
    struct Writers {
        StmtHandle image, lock;
        int columns = 0;
    };
    std::string buf_; // the old values, in the journal's value encoding
    std::vector<Entry> entries_;
    std::uint64_t base_ = 0; // entries gone from the front (flushed or cleared)
    std::map<int, Writers> writers_;
    Writers& writersFor(sqlite3* db, int objId);
};

} // namespace orv::engine
