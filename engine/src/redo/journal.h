// The change journal of one connection: row changes of the open transaction, taken from
// SQLite's pre-update hook, written to the current online log group when the transaction
// commits and dropped when it rolls back.
#pragma once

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

class Journal {
public:
    // Without `recording` nothing is taken: every commit writes nothing.
    Journal(sqlite3* db, bool recording);
    ~Journal() = default; // the hook goes with the connection
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Positions in the open transaction, for statement and savepoint rollbacks.
    size_t mark() const { return starts_.size(); }
    void rollbackTo(size_t mark) {
        if (mark >= starts_.size()) return;
        buf_.resize(starts_[mark]);
        starts_.resize(mark);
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

private:
    sqlite3* db_;
    std::string buf_;
    std::vector<size_t> starts_; // where each record begins in buf_
    std::set<int> objects_; // tables with records in buf_
    std::vector<std::pair<std::string, size_t>> savepoints_;
    int lastObj_ = -1;
    bool paused_ = false;
    static void hook(void* self, sqlite3* db, int op, const char* zDb, const char* zName,
                     sqlite3_int64 key1, sqlite3_int64 key2);
    void record(int op, int objId, sqlite3_int64 key1, sqlite3_int64 key2);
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
