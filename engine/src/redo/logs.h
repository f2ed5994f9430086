// Online log groups, archived logs and the SCN as catalog rows: the journal's bookkeeping.
#pragma once

#include "redo/journal.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace orv::engine::redo {

// Tables of the journal; create inside the new database's transaction, upgrade when opening
// (writes only when something is missing).
void createRedoCatalog(sqlite3* db);
void upgradeRedoCatalog(sqlite3* db);

long long currentScn(sqlite3* db);
// Takes n new SCNs, returns the first; inside a write transaction.
long long takeScns(sqlite3* db, long long n);

bool archiveLogMode(sqlite3* db);
void setArchiveLogMode(sqlite3* db, bool on);

// About how many bytes of records one row of orv_redo holds.
inline constexpr size_t kChunkBytes = size_t(1) << 20;

// Writes one committed transaction's `count` records (standAlone: the records that refer to
// none before them, where a chunk may start; the first is one) to the current group,
// switching groups as they fill. Returns the commit SCN.
long long writeTransaction(sqlite3* db, const std::string& records, size_t count,
                           const std::vector<RecordStart>& standAlone,
                           const std::string& dictionary, const CommitFacts& facts);

// ALTER SYSTEM SWITCH LOGFILE: the current group is closed (and archived in ARCHIVELOG mode),
// the next one becomes CURRENT with the next sequence.
void switchLogfile(sqlite3* db);

// ORA_ROWSCN: the commit SCN of the last journaled change of a block of rows (kRowScnShift bits
// of the rowid), kept at commit for the blocks a transaction changed.
inline constexpr int kRowScnShift = 6;
struct RowBlock {
    int obj = 0;
    long long blk = 0;
    bool operator<(const RowBlock& o) const { return obj != o.obj ? obj < o.obj : blk < o.blk; }
    bool operator==(const RowBlock& o) const { return obj == o.obj && blk == o.blk; }
};
void stampBlocks(sqlite3* db, std::vector<RowBlock> blocks, long long scn);
// The SQL of ORA_ROWSCN for a row of table `objId` whose rowid is `rowidSql`: rows of blocks no
// journaled change touched (older than the journal) give the SCN it started at.
std::string rowScnSql(int objId, const std::string& rowidSql);

// The file name as views show it: a name without a folder lies next to the database.
std::string fullPath(const std::string& dbDir, const std::string& name);

} // namespace orv::engine::redo
