// The change journal of one connection: row changes of the open transaction, taken from
// SQLite's pre-update hook (which also feeds the undo store, exec/change_hook.cpp), written to the current online log group when the transaction
// commits and dropped when it rolls back.
#pragma once

#include "redo/records.h"

#include <sqlite3.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace orv::engine::redo {

struct CommitFacts {
    std::string user;
    long long sessionId = 0;
};

// The object id of a user table's storage (T<id> in the main schema), else -1: the catalog and
// temporary tables are neither journaled nor marked.
int userTableId(const char* zDb, const char* zName);

class Journal {
public:
    // Without `recording` nothing is taken: every commit writes nothing.
    Journal(sqlite3* db, bool recording) : db_(db), recording_(recording) {}
    ~Journal() = default;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Positions in the open transaction, for statement and savepoint rollbacks.
    size_t mark() const { return starts_.size(); }
    void rollbackTo(size_t mark) {
        if (mark >= starts_.size()) return;
        buf_.resize(starts_[mark]);
        starts_.resize(mark);
        while (!blocks_.empty() && blocks_.back().record >= mark)
            blocks_.pop_back();
        lastBlock_ = {};
        while (!standAlone_.empty() && standAlone_.back() >= mark)
            standAlone_.pop_back();
        writer_.reset(); // the record it would refer to may be gone
    }
    void discard();
    // SAVEPOINT name / ROLLBACK TO name of the session
    void savepoint(const std::string& name) { savepoints_.emplace_back(name, mark()); }
    void rollbackToSavepoint(const std::string& name);
    // A DDL statement's text, recorded instead of the catalog rows it writes.
    void ddl(const std::string& owner, const std::string& text);
    // Row changes are not recorded while paused (the rows DDL copies or creates).
    void pause(bool on) { paused_ = on; }
    bool empty() const { return buf_.empty(); }
    // Inside the write transaction, just before COMMIT: the records go to the current group.
    void commit(const CommitFacts& facts);
    // A row change of T<objId>, from the connection's pre-update hook (exec/change_hook.cpp).
    void record(int op, int objId, sqlite3_int64 key1, sqlite3_int64 key2) {
        if (recording_ && !paused_) append(op, objId, key1, key2);
    }

private:
    sqlite3* db_;
    std::string buf_;
    std::vector<size_t> starts_; // where each record begins in buf_
    RecordWriter writer_{buf_};
    std::vector<size_t> standAlone_; // records that refer to none before them
    size_t standAloneAt_ = 0;        // where the last of them begins
    std::set<int> objects_; // tables with records in buf_
    std::vector<std::pair<std::string, size_t>> savepoints_;
    int lastObj_ = -1;
    // the row blocks the records change (ORA_ROWSCN), each with the first record that did
    struct Touched {
        int obj = 0;
        long long blk = 0;
        size_t record = 0;
    };
    std::vector<Touched> blocks_;
    struct {
        int obj = -1;
        long long blk = -1;
    } lastBlock_;
    bool recording_ = true;
    bool paused_ = false;
    void append(int op, int objId, sqlite3_int64 key1, sqlite3_int64 key2);
};

// RAII: records nothing of the rows written while it lives.
class JournalPause {
public:
    explicit JournalPause(Journal* j) : j_(j) {
        if (j_) j_->pause(true);
    }
    ~JournalPause() {
        if (j_) j_->pause(false);
    }
    JournalPause(const JournalPause&) = delete;
    JournalPause& operator=(const JournalPause&) = delete;

private:
    Journal* j_;
};

} // namespace orv::engine::redo
