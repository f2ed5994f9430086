/*
 * Keeps the journal's bookkeeping in catalog tables of the SQLite database: counters and settings
 * as key/value rows of orv_db, encoded redo chunks in orv_redo, log groups in orv_log, plus
 * history, archive and per-block SCN rows. writeTransaction takes SCNs, cuts a transaction's
 * encoded records into chunks at stand-alone records, and appends each chunk to the CURRENT group.
 * When a group's used bytes reach its size, it calls switchLogfile, which closes the group, drops
 * unarchived redo of the group it reuses and rotates the statuses. takeScns reads and then
 * rewrites the counter, so it relies on the caller's write transaction; upgradeRedoCatalog opens
 * its own.
 */
#include "redo/logs.h"

#include "catalog/catalog.h"
#include "runtime/values.h"

#include <algorithm>
#include <ctime>

namespace orv::engine::redo {

namespace {

// Every statement is CREATE ... IF NOT EXISTS, so running the batch on a database that already has
// some or all of these objects changes nothing; orv_rowscn is keyed by (obj, blk) so that stamping
// a block is one upsert.
const char* kRedoTables = R"SQL(
CREATE TABLE IF NOT EXISTS orv_redo(id INTEGER PRIMARY KEY, sequence INTEGER NOT NULL,
  first_scn INTEGER NOT NULL, records INTEGER NOT NULL, commit_scn INTEGER NOT NULL,
  commit_time INTEGER NOT NULL, xid TEXT NOT NULL, username TEXT, session_id INTEGER,
  dict TEXT NOT NULL, data BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS orv_redo_seq ON orv_redo(sequence);
CREATE TABLE IF NOT EXISTS orv_archived(sequence INTEGER PRIMARY KEY, name TEXT NOT NULL,
  first_change INTEGER NOT NULL, next_change INTEGER NOT NULL, first_time TEXT, next_time TEXT,
  bytes INTEGER NOT NULL, completion_time TEXT);
CREATE TABLE IF NOT EXISTS orv_rowscn(obj INTEGER NOT NULL, blk INTEGER NOT NULL,
  scn INTEGER NOT NULL, PRIMARY KEY(obj, blk)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS orv_loghist(sequence INTEGER PRIMARY KEY, first_change INTEGER NOT NULL,
  next_change INTEGER NOT NULL, first_time TEXT);
)SQL";

// True when sqlite_master lists no table of that name.
bool tableMissing(sqlite3* db, const char* table) {
    Stmt s(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
    s.bind(1, std::string(table));
    s.step();
    return s.integer(0) == 0;
}

bool columnMissing(sqlite3* db, const char* table, const char* column) {
    Stmt s(db, std::string("SELECT count(*) FROM pragma_table_info('") + table + "') WHERE name=?");
    s.bind(1, std::string(column));
    s.step();
    return s.integer(0) == 0;
}

// Each step is a no-op when its object exists, so this serves both a new database and an upgrade.
// The 'scn' row must come before checkpoint_scn and rowscn_floor, which copy it: with a max
// first_change of 1200 in orv_log, all three start at 1700.
void addMissing(sqlite3* db) {
    exec(db, kRedoTables);
    if (columnMissing(db, "orv_log", "used"))
        exec(db, "ALTER TABLE orv_log ADD COLUMN used INTEGER NOT NULL DEFAULT 0");
    // the counter starts past every change number the catalog shows already
    exec(db, "INSERT OR IGNORE INTO orv_db VALUES('scn', (SELECT coalesce(max(first_change), 0) "
             "+ 500 FROM orv_log))");
    exec(db, "INSERT OR IGNORE INTO orv_db VALUES('log_mode', 'NOARCHIVELOG')");
    exec(db, "INSERT OR IGNORE INTO orv_db VALUES('checkpoint_scn', (SELECT value FROM orv_db "
             "WHERE key = 'scn'))");
    // Transaction counter; writeTransaction increments it first, so the first transaction gets 1.
    exec(db, "INSERT OR IGNORE INTO orv_db VALUES('txn', '0')");
    exec(db, "INSERT OR IGNORE INTO orv_db VALUES('rowscn_floor', (SELECT value FROM orv_db "
             "WHERE key = 'scn'))");
    // where DBMS_LOGMNR_D.BUILD may write, next to the dump folders
    exec(db, "INSERT INTO orv_param(num, name, type, value, isdefault, description) SELECT "
             "(SELECT coalesce(max(num), 0) + 1 FROM orv_param), 'utl_file_dir', 2, (SELECT value "
             "FROM orv_db WHERE key = 'name') || '_dump/utl', 'FALSE', 'utl_file accessible "
             "directories list' WHERE NOT EXISTS (SELECT 1 FROM orv_param WHERE name = "
             "'utl_file_dir')");
}

// True when the utl_file_dir parameter row has not been added yet.
bool paramMissing(sqlite3* db) {
    Stmt s(db, "SELECT count(*) FROM orv_param WHERE name = 'utl_file_dir'");
    s.step();
    return s.integer(0) == 0;
}

// A missing key reads as 0, so takeScns on a catalog without 'scn' would start at 1.
long long fact(sqlite3* db, const char* key) {
    Stmt s(db, "SELECT CAST(value AS INTEGER) FROM orv_db WHERE key = ?");
    s.bind(1, std::string(key));
    return s.step() ? s.integer(0) : 0;
}

void setFact(sqlite3* db, const char* key, const std::string& value) {
    Stmt s(db, "INSERT OR REPLACE INTO orv_db VALUES(?, ?)");
    s.bind(1, std::string(key)).bind(2, value).run();
}

// Example: txn 100 gives 1 + 100 % 10 = 1, 100 % 0x2f = 6 and 0x64, so "0001.006.00000064"; the
// widths are minimums and larger values widen the field.
std::string xidOf(long long txn) {
    char b[32];
    std::snprintf(b, sizeof b, "%04llX.%03llX.%08llX", 1 + txn % 10, txn % 0x2f, txn);
    return b;
}

struct Current {
    long long group = 0, sequence = 0, bytes = 0, used = 0;
};

// An all-zero Current (group 0, size 0) comes back when no group is CURRENT.
Current currentGroup(sqlite3* db) {
    Stmt c(db, "SELECT grp, sequence, bytes, used FROM orv_log WHERE status = 'CURRENT'");
    Current g;
    if (c.step()) g = {c.integer(0), c.integer(1), c.integer(2), c.integer(3)};
    return g;
}

} // namespace

void createRedoCatalog(sqlite3* db) { addMissing(db); }

void upgradeRedoCatalog(sqlite3* db) {
    // Only orv_redo, orv_rowscn, the used column and the parameter are checked; when they all
    // exist the database is not written at all.
    if (!tableMissing(db, "orv_redo") && !tableMissing(db, "orv_rowscn") &&
        !columnMissing(db, "orv_log", "used") && !paramMissing(db))
        return;
    // IMMEDIATE takes the write lock before the first check-and-add, so two openers cannot both
    // add the same objects.
    exec(db, "BEGIN IMMEDIATE");
    try {
        addMissing(db);
        exec(db, "COMMIT");
    } catch (...) {
        // The rollback's own result is ignored so that the original exception is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

long long currentScn(sqlite3* db) { return fact(db, "scn"); }

// Example: with scn at 1700 and n = 3 it returns 1701 and stores 1703; the caller owns 1701
// through 1703.
long long takeScns(sqlite3* db, long long n) {
    const long long first = fact(db, "scn") + 1;
    setFact(db, "scn", std::to_string(first + n - 1));
    return first;
}

bool archiveLogMode(sqlite3* db) {
    Stmt s(db, "SELECT value FROM orv_db WHERE key = 'log_mode'");
    return s.step() && s.text(0) == "ARCHIVELOG";
}

void setArchiveLogMode(sqlite3* db, bool on) {
    setFact(db, "log_mode", on ? "ARCHIVELOG" : "NOARCHIVELOG");
}

// Example: dbDir "/data" and "redo01.log" give "/data/redo01.log"; a name starting with '/' is
// kept as given.
std::string fullPath(const std::string& dbDir, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return dbDir + "/" + name;
}

long long writeTransaction(sqlite3* db, const std::string& records, size_t count,
                           const std::vector<RecordStart>& standAlone,
                           const std::string& dictionary, const CommitFacts& facts) {
    const long long total = (long long)count;
    // One SCN per record plus one for the commit: with 4 records and the counter at 1700, the
    // records get 1701 to 1704 and the commit gets 1705.
    const long long first = takeScns(db, total + 1);
    const long long commitScn = first + total;
    const long long txn = fact(db, "txn") + 1;
    setFact(db, "txn", std::to_string(txn));
    const std::string xid = xidOf(txn);
    const long long now = (long long)std::time(nullptr);
    Stmt ins(db, "INSERT INTO orv_redo(sequence, first_scn, records, commit_scn, commit_time, xid, "
                 "username, session_id, dict, data) VALUES(?,?,?,?,?,?,?,?,?,?)");
    // from one stand-alone record to the first after about a chunk's size, or the end
    size_t cut = 0;
    // Each chunk runs from a stand-alone record to the first stand-alone record at least
    // kChunkBytes past it, so it can exceed that size. With starts at 0, 600 000 and 1 100 000
    // bytes, the first chunk is bytes 0 to 1 100 000 and the second runs to the end.
    while (cut < standAlone.size()) {
        const RecordStart from = standAlone[cut];
        ++cut;
        while (cut < standAlone.size() && standAlone[cut].at - from.at < kChunkBytes)
            ++cut;
        const RecordStart end =
            cut < standAlone.size() ? standAlone[cut] : RecordStart{count, records.size()};
        // Re-read for every chunk because the previous chunk may have switched groups.
        const Current g = currentGroup(db);
        // A chunk's first SCN is that of its first record: the transaction's first SCN plus the
        // record's index.
        ins.bind(1, g.sequence).bind(2, first + (long long)from.record);
        ins.bind(3, (long long)(end.record - from.record));
        ins.bind(4, commitScn).bind(5, now).bind(6, xid).bind(7, facts.user);
        ins.bind(8, facts.sessionId).bind(9, dictionary);
        // SQLITE_STATIC points into `records` without copying, so the row is inserted and the
        // statement reset before the next chunk rebinds it.
        sqlite3_bind_blob(ins.handle(), 10, records.data() + from.at, int(end.at - from.at),
                          SQLITE_STATIC);
        ins.run();
        sqlite3_reset(ins.handle());
        // A chunk is never split between groups, so `used` can end above the group's size; the
        // switch happens after the chunk that crosses it.
        const long long used = g.used + (long long)(end.at - from.at);
        Stmt u(db, "UPDATE orv_log SET used = ? WHERE grp = ?");
        u.bind(1, used).bind(2, g.group).run();
        if (used >= g.bytes) switchLogfile(db);
    }
    return commitScn;
}

// Sorting and removing duplicates groups each object's blocks into ascending runs; the vector is
// taken by value so the caller's copy is untouched.
void stampBlocks(sqlite3* db, std::vector<RowBlock> blocks, long long scn) {
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    // one statement per run of consecutive blocks: a bulk load touches thousands of them
    Stmt s(db, "WITH RECURSIVE b(x) AS (SELECT ?2 UNION ALL SELECT x + 1 FROM b WHERE x < ?3) "
               "INSERT INTO orv_rowscn(obj, blk, scn) SELECT ?1, x, ?4 FROM b WHERE true "
               "ON CONFLICT DO UPDATE SET scn = excluded.scn");
    // Example: obj 7 with blocks 10, 11, 12 and 15 gives two runs, 10 to 12 and 15 to 15, each one
    // execution of the recursive statement.
    for (size_t i = 0; i < blocks.size();) {
        size_t j = i + 1;
        while (j < blocks.size() && blocks[j].obj == blocks[i].obj &&
               blocks[j].blk == blocks[j - 1].blk + 1)
            ++j;
        s.bind(1, blocks[i].obj).bind(2, blocks[i].blk).bind(3, blocks[j - 1].blk).bind(4, scn);
        s.run();
        sqlite3_reset(s.handle());
        i = j;
    }
}

// A rowid's block is rowid >> kRowScnShift, so rowids 0 to 63 share block 0 and rowid 130 lies in
// block 2. Blocks with no orv_rowscn row fall back to rowscn_floor; the main. prefix and the
// aliases keep the subqueries from resolving against the outer query's tables.
std::string rowScnSql(int objId, const std::string& rowidSql) {
    return "coalesce((SELECT orv_s.scn FROM main.orv_rowscn orv_s WHERE orv_s.obj = " +
           std::to_string(objId) + " AND orv_s.blk = ((" + rowidSql + ") >> " +
           std::to_string(kRowScnShift) +
           ")), (SELECT CAST(orv_f.value AS INTEGER) FROM main.orv_db orv_f WHERE orv_f.key = "
           "'rowscn_floor'))";
}

void switchLogfile(sqlite3* db) {
    const Current cur = currentGroup(db);
    long long next = 0;
    {
        // The next group is the smallest number above the current one, wrapping to the smallest of
        // all: with groups 1, 2 and 3 and group 3 current, group 1 comes next.
        Stmt n(db, "SELECT coalesce((SELECT min(grp) FROM orv_log WHERE grp > ?), (SELECT "
                   "min(grp) FROM orv_log))");
        n.bind(1, cur.group);
        if (n.step() && !n.isNull(0)) next = n.integer(0);
    }
    // Nothing changes with no groups, or with one group that would follow itself.
    if (next == 0 || next == cur.group) return;
    // A single SCN both ends the closed group (next_change) and starts the new current one
    // (first_change).
    const long long scn = takeScns(db, 1);
    const std::string now = dateToStorage(nowLocal());
    const bool archiving = archiveLogMode(db);
    {
        Stmt h(db, "INSERT OR REPLACE INTO orv_loghist(sequence, first_change, next_change, "
                   "first_time) SELECT sequence, first_change, ?, first_time FROM orv_log "
                   "WHERE grp = ?");
        h.bind(1, scn).bind(2, cur.group).run();
    }
    if (archiving) {
        // The archive's name is the database name, "_arch/1_", the sequence and ".arc"; its size
        // is the bytes used, not the group's size.
        Stmt a(db, "INSERT OR REPLACE INTO orv_archived(sequence, name, first_change, "
                   "next_change, first_time, next_time, bytes, completion_time) SELECT sequence, "
                   "(SELECT value FROM orv_db WHERE key = 'name') || '_arch/1_' || sequence || "
                   "'.arc', first_change, ?, first_time, ?, used, ? FROM orv_log WHERE grp = ?");
        a.bind(1, scn).bind(2, now).bind(3, now).bind(4, cur.group).run();
    }
    {
        Stmt a(db, "UPDATE orv_log SET archived = ? WHERE grp = ?");
        a.bind(1, std::string(archiving ? "YES" : "NO")).bind(2, cur.group).run();
    }
    // a reused group's old contents are gone unless they were archived
    {
        // This has to run before the next group is renumbered below, while its row still holds the
        // old sequence whose redo is dropped.
        Stmt d(db, "DELETE FROM orv_redo WHERE sequence = (SELECT sequence FROM orv_log WHERE "
                   "grp = ?) AND sequence NOT IN (SELECT sequence FROM orv_archived)");
        d.bind(1, next).run();
    }
    // the group left is still needed until a checkpoint; the one before it no longer
    exec(db, "UPDATE orv_log SET status = 'INACTIVE' WHERE status = 'ACTIVE'");
    {
        Stmt a(db, "UPDATE orv_log SET status = 'ACTIVE' WHERE grp = ?");
        a.bind(1, cur.group).run();
    }
    // Example: with sequences 5, 6 and 7, the group becoming CURRENT gets 8 and starts empty and
    // unarchived.
    Stmt u(db, "UPDATE orv_log SET status = 'CURRENT', archived = 'NO', used = 0, sequence = "
               "(SELECT max(sequence) + 1 FROM orv_log), first_change = ?, first_time = ? "
               "WHERE grp = ?");
    u.bind(1, scn).bind(2, now).bind(3, next).run();
    setFact(db, "checkpoint_scn", std::to_string(scn));
}

} // namespace orv::engine::redo
