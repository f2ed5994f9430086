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

// What recording a row change saw of its new values.
enum class NewImage : std::uint8_t {
    NotRead,    // not recorded (no journal, paused, or a delete)
    Plain,      // read, no NUMBER in its long form among them
    LongNumber, // read, and one at least is a NUMBER of more than 15 digits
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

    // A position in the open transaction, for statement and savepoint rollbacks.
    struct Mark {
        size_t records = 0;
        size_t bytes = 0;     // where record `records` begins, while `cuts` is unchanged
        std::uint64_t cuts = 0;
    };
    Mark mark() const { return {records_, buf_.size(), cuts_}; }
    void rollbackTo(const Mark& mark);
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
    // A row change of T<objId>, from the connection's pre-update hook (exec/change_hook.cpp),
    // which learns from the answer whether the table now holds long numbers without reading
    // the values a second time.
    NewImage record(int op, int objId, sqlite3_int64 key1, sqlite3_int64 key2) {
        return recording_ && !paused_ ? append(op, objId, key1, key2) : NewImage::NotRead;
    }

private:
    sqlite3* db_;
    std::string buf_;
    size_t records_ = 0;
    std::uint64_t cuts_ = 0; // rollbacks that cut buf_ back: older marks' offsets may be stale
    RecordWriter writer_{buf_};
    std::vector<RecordStart> standAlone_; // records that refer to none before them
    std::set<int> objects_; // tables with records in buf_
    std::vector<std::pair<std::string, Mark>> savepoints_;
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
    NewImage append(int op, int objId, sqlite3_int64 key1, sqlite3_int64 key2);
    void discardRecords();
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
