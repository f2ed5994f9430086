// the system library is built with the pre-update hook; its declarations need this
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "exec/row_images.h"

#include "catalog/catalog.h"
#include "catalog/undo.h"
#include "redo/records.h"

namespace orv::engine {

namespace {

// Wraps the text in double quotes and doubles any quote inside, so a"b becomes "a""b" and can be
// used as an identifier in built SQL.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Turns any failed prepare into an exception through throwSqlite, so writersFor never caches a
// statement that did not prepare.
StmtHandle prepared(sqlite3* db, const std::string& sql) {
    int rc = SQLITE_OK;
    StmtHandle h = prepareHandle(db, sql, &rc);
    if (rc != SQLITE_OK) throwSqlite(db, rc);
    return h;
}

} // namespace

// The entry's `at` is the buffer length before its values are appended, so offsets grow in capture
// order. A negative column count is stored as zero and no values are read; otherwise every old
// value is appended in column order.
void RowImages::capture(sqlite3* db, int objId, long long rowid, Op op, int epoch, int own) {
    Entry e;
    e.obj = objId;
    e.epoch = epoch;
    e.rowid = rowid;
    e.op = op;
    e.own = std::uint8_t(own);
    e.at = buf_.size();
    const int n = sqlite3_preupdate_count(db);
    e.count = std::uint32_t(n < 0 ? 0 : n);
    sqlite3_value* v = nullptr;
    for (int i = 0; i < n; ++i) {
        sqlite3_preupdate_old(db, i, &v);
        redo::putValue(buf_, v);
    }
    entries_.push_back(e);
}

// `mark` is absolute (base_ plus an index). With base_ = 10 and 4 entries, mark 12 keeps 2 entries
// and cuts the buffer at entries_[2].at; mark 14 or more changes nothing; mark 10 or less clears
// everything.
void RowImages::cutTo(std::uint64_t mark) {
    if (mark <= base_) {
        clear();
        return;
    }
    const size_t keep = size_t(mark - base_);
    if (keep >= entries_.size()) return;
    buf_.resize(entries_[keep].at);
    entries_.resize(keep);
}

// Counts the leading entries whose epoch is at most `epoch` and cuts just after them.
void RowImages::dropAfter(int epoch) {
    size_t keep = 0;
    while (keep < entries_.size() && entries_[keep].epoch <= epoch)
        ++keep;
    // epochs only grow along the buffer
    cutTo(base_ + keep);
}

// base_ moves forward by the number dropped, so marks taken earlier still compare correctly with
// mark().
void RowImages::clear() {
    base_ += entries_.size();
    entries_.clear();
    buf_.clear();
}

// Prepared once per object id and cached; the column list is read from table T<id> in main, and
// forgetWriters drops the cache.
RowImages::Writers& RowImages::writersFor(sqlite3* db, int objId) {
    auto have = writers_.find(objId);
    if (have != writers_.end()) return have->second;
    const std::string n = std::to_string(objId);
    std::vector<std::string> cols;
    {
        Stmt s(db, "SELECT name FROM pragma_table_info(?, 'main')");
        s.bind(1, "T" + n);
        while (s.step())
            cols.push_back(s.text(0));
    }
    std::string names, params;
    for (size_t i = 0; i < cols.size(); ++i) {
        names += ", " + quoted(cols[i]);
        // Column values are numbered from ?5 because ?1 to ?4 hold rowid, transaction, epoch and
        // the first-image flag: three columns give ?5, ?6, ?7.
        params += ", ?" + std::to_string(i + 5);
    }
    Writers w;
    w.columns = int(cols.size());
    // the first image of a row in the transaction is the one a reader of the committed
    // data sees; later ones only serve rollbacks to savepoints
    w.image = prepared(db, "INSERT OR IGNORE INTO main." + quoted(undo::shadowName(objId)) +
                               "(\"rowid\", \"orv$txn\", \"orv$ep\", \"orv$first\"" + names +
                               ") VALUES(?1, ?2, ?3, ?4 AND NOT EXISTS(SELECT 1 FROM "
                               "main.orv_rowlock WHERE obj = " +
                               n + " AND rid = ?1 AND txn = ?2)" + params + ")");
    // On a conflicting row only a delete changes the lock: op becomes 3, while a later update
    // leaves an existing lock as it was.
    w.lock = prepared(db, "INSERT INTO main.orv_rowlock(obj, rid, txn, ep, op) VALUES(" + n +
                              ", ?1, ?2, ?3, ?4) ON CONFLICT DO UPDATE SET op = 3 WHERE "
                              "excluded.op = 3");
    return writers_[objId] = std::move(w);
}

void RowImages::flush(sqlite3* db, long long txn) {
    // Each statement is reset right after its step so the cached handle can be bound again; any
    // result other than DONE throws before clear runs, leaving the entries in memory.
    auto run = [db](sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) throwSqlite(db, rc);
    };
    for (const Entry& e : entries_) {
        Writers& w = writersFor(db, e.obj);
        sqlite3_stmt* img = w.image.get();
        sqlite3_bind_int64(img, 1, e.rowid);
        sqlite3_bind_int64(img, 2, txn);
        sqlite3_bind_int(img, 3, e.epoch);
        // Passes 1 only for rows from before the transaction; the SQL then also requires that no
        // lock row exists yet for this row and transaction.
        sqlite3_bind_int(img, 4, e.own == 0 ? 1 : 0);
        size_t p = e.at;
        // If fewer values were captured than the table has now, the remaining columns are bound
        // NULL; bindEncoded returns the offset of the next value.
        for (int i = 0; i < w.columns; ++i) {
            if (std::uint32_t(i) < e.count)
                p = redo::bindEncoded(img, i + 5, buf_, p);
            else
                sqlite3_bind_null(img, i + 5);
        }
        run(img);
        // rows the transaction inserted itself are no one else's to wait for
        if (e.own != 0) continue;
        sqlite3_stmt* lk = w.lock.get();
        sqlite3_bind_int64(lk, 1, e.rowid);
        sqlite3_bind_int64(lk, 2, txn);
        sqlite3_bind_int(lk, 3, e.epoch);
        sqlite3_bind_int(lk, 4, int(e.op));
        run(lk);
    }
    clear();
}

} // namespace orv::engine
